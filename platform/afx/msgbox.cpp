/*
 * Shows message boxes for callers on any thread, though the box itself runs only on the GUI
 * thread. The public functions pack their arguments into a BoxRequest for Ask, which calls ShowBox
 * directly on the GUI thread and otherwise sends the request to a hidden window there, blocking
 * until the answer comes back. An installed responder answers in place of a real box, and where no
 * box can be shown the result is the one for dismissing it.
 */
#include "platform/afx/msgbox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QWidget>
#include <mutex>
#include <vector>

#include "platform/afx/cstring.h"
#include "platform/afx/win_app.h"
#include "platform/afx/wnd.h"
#include "platform/win/window.h"

namespace {

std::mutex responderLock;
win::MessageBoxResponder responder;

struct BoxRequest {
    std::string text;
    std::string caption;  // empty: the application's name
    UINT type = MB_OK;
    HWND owner = nullptr;
};

// Returns a copy so that the responder runs outside the lock. The mutex is not recursive, so a
// responder that called SetMessageBoxResponder under it would deadlock.
win::MessageBoxResponder CurrentResponder() {
    std::lock_guard<std::mutex> g(responderLock);
    return responder;
}

// Tries the owner's top-level window, the running modal dialog, the main window, then the active
// window. The result may be null, which gives a box without a parent.
QWidget* OwnerWidget(HWND owner) {
    if (CWnd* w = CWnd::FromHandle(owner); w && w->GetWidget())
        return w->GetWidget()->window();
    // A box asked for while a dialog runs belongs on top of that dialog.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (CWnd* main = AfxGetMainWnd(); main && main->GetWidget())
        return main->GetWidget()->window();
    return QApplication::activeWindow();
}

std::string AppCaption() {
    if (CWinApp* app = AfxGetApp(); app && !app->m_pszAppName.IsEmpty())
        return app->m_pszAppName.str();
    return win::FromQString(QCoreApplication::applicationName());
}

// Shows the box; GUI thread only.
int ShowBox(const BoxRequest& r) {
    if (auto answer = CurrentResponder())
        return answer(r.text, r.type);
    // A plain QCoreApplication cannot show widgets. The responder is asked before this test, so it
    // can answer in such a program too.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return win::MessageBoxDismissResult(r.type);

    QMessageBox box(OwnerWidget(r.owner));
    box.setWindowTitle(win::ToQString(r.caption.empty() ? AppCaption() : r.caption));
    box.setText(win::ToQString(r.text));
    switch (r.type & MB_ICONMASK) {
        case MB_ICONHAND:
            box.setIcon(QMessageBox::Critical);
            break;
        case MB_ICONQUESTION:
            box.setIcon(QMessageBox::Question);
            break;
        case MB_ICONEXCLAMATION:
            box.setIcon(QMessageBox::Warning);
            break;
        case MB_ICONASTERISK:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
    }
    struct Choice {
        QMessageBox::StandardButton button;
        int id;
    };
    // The order here is the numbering for the default button and matches `buttons` index by index.
    // Qt arranges the buttons on screen by its own rules.
    std::vector<Choice> choices;
    switch (r.type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            choices = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
            break;
        case MB_ABORTRETRYIGNORE:
            choices = {{QMessageBox::Abort, IDABORT},
                       {QMessageBox::Retry, IDRETRY},
                       {QMessageBox::Ignore, IDIGNORE}};
            break;
        case MB_YESNOCANCEL:
            choices = {{QMessageBox::Yes, IDYES},
                       {QMessageBox::No, IDNO},
                       {QMessageBox::Cancel, IDCANCEL}};
            break;
        case MB_YESNO:
            choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
            break;
        case MB_RETRYCANCEL:
            choices = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
            break;
        default:
            choices = {{QMessageBox::Ok, IDOK}};
            break;
    }
    std::vector<QPushButton*> buttons;
    for (const Choice& c : choices)
        buttons.push_back(box.addButton(c.button));
    // The default button's number sits in bits 8 and up: 0x100 gives index 1, which is No in a
    // Yes/No box. An index past the last button falls back to the first.
    size_t def = (r.type & MB_DEFMASK) >> 8;
    box.setDefaultButton(buttons[def < buttons.size() ? def : 0]);
    int dismiss = win::MessageBoxDismissResult(r.type);
    // Only Cancel or a lone OK is made the Escape button here. For Yes/No and Abort/Retry/Ignore,
    // QMessageBox's own choice stands.
    for (size_t i = 0; i < choices.size(); ++i)
        if (choices[i].id == dismiss && (choices.size() == 1 || dismiss == IDCANCEL))
            box.setEscapeButton(buttons[i]);
    {
        // Gives the loop guard a way to end this box from outside, by rejecting it.
        win::ModalLoop loop([&box] { box.reject(); });
        box.exec();
    }
    // No button matches when the box ended without a click on one, and the dismiss result is
    // returned.
    for (size_t i = 0; i < choices.size(); ++i)
        if (box.clickedButton() == buttons[i])
            return choices[i].id;
    return dismiss;
}

// The GUI thread's hidden window through which other threads have their boxes shown.
constexpr UINT kShowBoxMessage = WM_USER + 0x3F00;

class BoxHost : public win::WindowObject {
  public:
    LRESULT WindowProc(UINT message, WPARAM, LPARAM lParam) override {
        if (message != kShowBoxMessage)
            return 0;
        // The request lives on the sending thread's stack. It stays valid because SendMessage does
        // not return before this does, and the button id travels back as the message result.
        return ShowBox(*reinterpret_cast<const BoxRequest*>(lParam));
    }
};

// Guards both host pointers, which the GUI thread writes and workers read.
std::mutex hostLock;
BoxHost* host = nullptr;
HWND hostHandle = nullptr;

bool OnGuiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Must run on the GUI thread, so that the window belongs to it and ShowBox runs there. Repeated
// calls do nothing, so several workers may each queue one.
void CreateHostHere() {
    std::lock_guard<std::mutex> g(hostLock);
    if (!host) {
        host = new BoxHost;  // lives as long as the program
        hostHandle = win::AttachWindow(host);
    }
}

HWND HostHandle() {
    {
        // The lock is released before the blocking call below. CreateHostHere takes the same lock
        // on the GUI thread, so holding it while waiting would deadlock. The blocking call would
        // also deadlock on the GUI thread itself, which Ask keeps away from here.
        std::lock_guard<std::mutex> g(hostLock);
        if (hostHandle)
            return hostHandle;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    // First box of a worker before the GUI thread made the host (RunApplication makes it at
    // start-up): have the GUI thread's loop make it.
    QMetaObject::invokeMethod(
        app, [] { CreateHostHere(); }, Qt::BlockingQueuedConnection);
    std::lock_guard<std::mutex> g(hostLock);
    return hostHandle;
}

int Ask(BoxRequest request) {
    if (OnGuiThread())
        return ShowBox(request);
    if (!QCoreApplication::instance()) {
        // No GUI at all (a tool or a test without one): only a responder can answer.
        if (auto answer = CurrentResponder())
            return answer(request.text, request.type);
        return win::MessageBoxDismissResult(request.type);
    }
    HWND h = HostHandle();
    if (!h)
        return win::MessageBoxDismissResult(request.type);
    // The worker waits here until the user answers, so it must not hold a lock that the GUI thread
    // needs meanwhile.
    return int(::SendMessage(h, kShowBoxMessage, 0, reinterpret_cast<LPARAM>(&request)));
}

}  // namespace

int AfxMessageBox(LPCSTR text, UINT type, UINT) {
    return Ask(BoxRequest{text ? text : "", "", type, nullptr});
}

int AfxMessageBox(UINT stringId, UINT type, UINT helpId) {
    CString text;
    text.LoadString(stringId);
    return AfxMessageBox(text, type, helpId);
}

// A null and an empty caption are treated alike: both show the application's name.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    return Ask(BoxRequest{text ? text : "", caption ? caption : "", type, owner});
}

int CWnd::MessageBox(LPCSTR text, LPCSTR caption, UINT type) {
    return ::MessageBox(m_hWnd, text, caption, type);
}

namespace win {

// An empty function brings the real boxes back.
void SetMessageBoxResponder(MessageBoxResponder r) {
    std::lock_guard<std::mutex> g(responderLock);
    responder = std::move(r);
}

int MessageBoxDismissResult(UINT type) {
    // The mask drops the icon and default-button bits, so MB_YESNO | MB_ICONQUESTION still gives
    // IDNO.
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
        case MB_YESNOCANCEL:
        case MB_RETRYCANCEL:
            return IDCANCEL;
        case MB_ABORTRETRYIGNORE:
            return IDABORT;  // no way to dismiss it; the first button stands in
        case MB_YESNO:
            return IDNO;  // likewise: the safe answer
        default:
            return IDOK;
    }
}

// Does nothing off the GUI thread or before the application object exists; HostHandle then has the
// host made on first use.
void InitMessageBoxes() {
    if (OnGuiThread())
        CreateHostHere();
}

}  // namespace win
