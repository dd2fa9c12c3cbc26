// The GUI thread's message queue inside the Qt event loop.
//
// A message queued to the GUI thread posts one wake-up event to a dispatcher object; the
// dispatcher runs one pump step per event (sent messages first, then one posted message or
// timer tick) and asks for another event while more waits, so Qt's own events interleave with
// ours. Every nested loop (QDialog::exec, QMessageBox::exec, QEventLoop::exec) delivers posted
// events too, so the queue is pumped there as well. A single-shot QTimer wakes the loop when
// the GUI thread's next timer is due.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <mutex>

#include "platform/win/kernel.h"
#include "platform/win/message_queue.h"

namespace win {
namespace {

QEvent::Type WakeEventType() {
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

std::atomic<DWORD> guiThreadId{0};

class GuiDispatcher;

// The dispatcher that wake-up events go to; guarded so that a worker never posts to an object
// that the GUI thread is deleting.
std::mutex& DispatcherLock() {
    static auto* m = new std::mutex;
    return *m;
}
GuiDispatcher* dispatcher = nullptr;

class GuiDispatcher : public QObject {
  public:
    explicit GuiDispatcher(std::shared_ptr<detail::ThreadQueue> queue)
        : QObject(QCoreApplication::instance()), queue_(std::move(queue)) {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, [this] { PumpStep(); });
    }
    ~GuiDispatcher() override {
        std::lock_guard<std::mutex> g(DispatcherLock());
        if (dispatcher == this)
            dispatcher = nullptr;
    }

    bool event(QEvent* e) override {
        if (e->type() != WakeEventType())
            return QObject::event(e);
        PumpStep();
        return true;
    }

  private:
    // One step: the sent messages, then one posted message, WM_QUIT or timer tick. Taking from
    // the queue asks for the next step when more waits (message_queue.cpp), so a handler that
    // runs a nested loop still has the rest pumped inside it.
    void PumpStep() {
        {
            std::lock_guard<std::mutex> g(WaitLock());
            queue_->wakePending = false;
        }
        Rearm();  // timers go on firing in whatever nested loop the handlers below run
        MSG msg;
        if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            return;
        Rearm();  // a timer taken now is due again later
        if (msg.message == WM_QUIT) {
            QCoreApplication::exit(int(msg.wParam));
            return;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }

    // Arms the single-shot timer for the GUI thread's next due timer.
    void Rearm() {
        std::optional<detail::Clock::time_point> due;
        {
            std::lock_guard<std::mutex> g(WaitLock());
            due = detail::NextTimerDueLocked(*queue_, nullptr, 0, 0);
        }
        if (!due) {
            timer_.stop();
            return;
        }
        auto ms = std::chrono::ceil<std::chrono::milliseconds>(*due - detail::Clock::now());
        timer_.start(int(std::max<long long>(0, ms.count())));
    }

    std::shared_ptr<detail::ThreadQueue> queue_;
    QTimer timer_;
};

}  // namespace

void AttachGuiThread() {
    auto* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    std::lock_guard<std::mutex> d(DispatcherLock());
    if (dispatcher)
        return;
    std::shared_ptr<detail::ThreadQueue> queue;
    {
        std::lock_guard<std::mutex> g(WaitLock());
        queue = detail::CurrentQueueLocked();
        queue->gui = true;
        queue->wakePending = true;  // messages queued before now are pumped at once
    }
    // A child of the application: it goes with it, and a later application attaches anew.
    dispatcher = new GuiDispatcher(queue);
    QCoreApplication::postEvent(dispatcher, new QEvent(WakeEventType()));
    guiThreadId = GetCurrentThreadId();
}

bool IsGuiThread() {
    return guiThreadId != 0 && guiThreadId == GetCurrentThreadId();
}

void detail::WakeGuiLoop() {
    std::lock_guard<std::mutex> g(DispatcherLock());
    if (dispatcher)
        QCoreApplication::postEvent(dispatcher, new QEvent(WakeEventType()));
}

}  // namespace win
