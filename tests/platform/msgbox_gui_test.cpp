// Message boxes: the button sets, default buttons and dismissal of the real box, answers given
// by the test responder, texts by string id, and boxes asked for on a worker thread.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QTest>
#include <QThread>
#include <atomic>

#include "platform/afx/cstring.h"
#include "platform/afx/msgbox.h"
#include "platform/afx/resource.h"
#include "platform/win/library.h"
#include "support/dialog_test_util.h"
#include "support/message_test_util.h"

namespace {

// The variable exists for its initializer, which registers the GUI set-up during static
// initialization, before the tests start. GoogleTest takes ownership of the object.
testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new dlgtest::GuiEnvironment);

// Keeps the GUI thread's event loop turning in slices of at most 5 ms until done() holds or ms
// have passed. The condition is tested once more at the end, so success in the last slice still
// counts.
bool PumpUntil(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// Plays the user on the next message box that opens: checks it, then presses `key`.
void AnswerNextBox(Qt::Key key, std::function<void(QMessageBox*)> check = nullptr) {
    // On the heap because this function returns before the box is open. The timer then fires from
    // the event loop that the modal box runs while its caller is blocked.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, key, check] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Until a box is open and visible there is nothing to press, so the timer simply tries
        // again 5 ms later.
        if (!box || !box->isVisible())
            return;
        // Stopped first, so an event loop entered by the check or the key press cannot run this
        // handler again. Deletion is deferred because the timer is still emitting its signal.
        poll->stop();
        poll->deleteLater();
        if (check)
            check(box);
        QTest::keyClick(box, key);
    });
    poll->start(5);
}

TEST(MessageBox, RealBoxButtonsDefaultsAndDismissal) {
    struct Case {
        UINT type;
        Qt::Key key;
        int expected;
        int buttons;
    };
    const Case cases[] = {
        {MB_OK, Qt::Key_Return, IDOK, 1},
        {MB_OK, Qt::Key_Escape, IDOK, 1},
        {MB_OKCANCEL, Qt::Key_Return, IDOK, 2},
        {MB_OKCANCEL, Qt::Key_Escape, IDCANCEL, 2},
        {MB_YESNO, Qt::Key_Return, IDYES, 2},
        {MB_YESNO | MB_DEFBUTTON2, Qt::Key_Return, IDNO, 2},
        {MB_YESNOCANCEL | MB_DEFBUTTON2, Qt::Key_Return, IDNO, 3},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, Qt::Key_Return, IDCANCEL, 3},
        {MB_YESNOCANCEL, Qt::Key_Escape, IDCANCEL, 3},
        {MB_RETRYCANCEL, Qt::Key_Return, IDRETRY, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " key " << c.key);
        // Starts at 0 in every round, so a check that never ran cannot pass on the numbers of the
        // round before.
        int buttons = 0;
        QString text;
        // Must be armed before AfxMessageBox, which does not return until the box is closed. The
        // locals captured by reference are still alive when the check runs inside that call.
        AnswerNextBox(c.key, [&](QMessageBox* box) {
            buttons = int(box->buttons().size());
            text = box->text();
        });
        EXPECT_EQ(AfxMessageBox("Save the game?", c.type), c.expected);
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_EQ(text, "Save the game?");
    }
}

TEST(MessageBox, CaptionAndIconOfAnOwnedBox) {
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    AnswerNextBox(Qt::Key_Return, [&](QMessageBox* box) {
        title = box->windowTitle();
        icon = box->icon();
    });
    EXPECT_EQ(MessageBox(nullptr, "Unable to open file", "Error", MB_OK | MB_ICONEXCLAMATION),
              IDOK);
    EXPECT_EQ(title, "Error");
    EXPECT_EQ(icon, QMessageBox::Warning);
}

TEST(MessageBox, ResponderAnswersByTextAndStringId) {
    const char* stage = std::getenv("KESTRIX_STAGE");
    HINSTANCE lib = LoadLibrary((std::string(stage ? stage : "") + "/kestrix/kestrix.so").c_str());
    ASSERT_NE(lib, nullptr);
    // String ids are looked up in this module, so it has to be set before LoadString and before
    // the box that takes its text by id.
    AfxSetResourceHandle(lib);
    CString expected;
    ASSERT_TRUE(expected.LoadString(61579));
    {
        dlgtest::BoxRecorder boxes(IDNO);
        EXPECT_EQ(AfxMessageBox("Resign?", MB_YESNO | MB_ICONQUESTION), IDNO);
        // The unsigned literal selects the overload that takes a string id. The answer is IDNO
        // although MB_OK has no such button: the responder's value is passed on unchanged.
        EXPECT_EQ(AfxMessageBox(61579u, MB_OK), IDNO);
        auto shown = boxes.Boxes();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0].text, "Resign?");
        EXPECT_EQ(shown[0].type, MB_YESNO | MB_ICONQUESTION);
        EXPECT_EQ(shown[1].text, expected.str());
    }
    // Put back before the library is freed, so that later lookups do not use a module that is
    // gone.
    AfxSetResourceHandle(nullptr);
    FreeLibrary(lib);
}

TEST(MessageBox, WorkerThreadBoxIsShownByTheGuiThread) {
    // Answered by the responder: it runs on the GUI thread, the worker gets its answer.
    std::atomic<bool> onGui{false};
    win::SetMessageBoxResponder([&](const std::string&, UINT) {
        onGui = QThread::currentThread() == qApp->thread();
        return IDRETRY;
    });
    std::atomic<int> answer{0};
    {
        msgtest::Worker worker([&] { answer = AfxMessageBox("From the clock", MB_RETRYCANCEL); });
        // Zero is not a button id, so a non-zero answer means the worker has its reply. The main
        // thread must pump here: the worker waits for this thread to answer, and a plain join
        // would block both.
        EXPECT_TRUE(PumpUntil([&] { return answer != 0; }));
    }
    // Removes the responder, so the second half opens a real box again. The reset of answer below
    // matters as much, or PumpUntil would return at once on the old IDRETRY.
    win::SetMessageBoxResponder(nullptr);
    EXPECT_EQ(answer, IDRETRY);
    EXPECT_TRUE(onGui);

    // A real box for a worker: shown on the GUI thread, its answer goes back to the worker.
    answer = 0;
    AnswerNextBox(Qt::Key_Escape);
    {
        msgtest::Worker worker([&] { answer = AfxMessageBox("Stop?", MB_OKCANCEL); });
        EXPECT_TRUE(PumpUntil([&] { return answer != 0; }));
    }
    EXPECT_EQ(answer, IDCANCEL);
}

}  // namespace
