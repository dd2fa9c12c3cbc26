#include "platform/afx/automation.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "platform/afx/cstring.h"
#include "platform/afx/cursor.h"
#include "platform/afx/msgbox.h"
#include "platform/afx/win_app.h"
#include "platform/afx/wnd.h"
#include "platform/win/debug.h"

namespace win {
namespace {

std::string folder;
std::mutex answersLock;
std::deque<int> answers;
std::map<std::string, std::function<std::string(const std::string&)>> extraCommands;

// ---- File dialog answers ("file <path>|cancel") --------------------------------------------

std::mutex fileAnswersLock;
std::deque<std::optional<std::string>> fileAnswers;

std::string QueueFileAnswer(const std::string& arg) {
    if (arg.empty())
        return "error";
    std::lock_guard<std::mutex> g(fileAnswersLock);
    if (arg == "cancel")
        fileAnswers.emplace_back(std::nullopt);
    else
        fileAnswers.emplace_back(arg);
    return "ok";
}

int DefaultAnswer(UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return (type & MB_DEFMASK) == MB_DEFBUTTON2 ? IDCANCEL : IDOK;
        case MB_YESNO:
        case MB_YESNOCANCEL:
            return (type & MB_DEFMASK) == MB_DEFBUTTON2 ? IDNO : IDYES;
        case MB_RETRYCANCEL:
            return (type & MB_DEFMASK) == MB_DEFBUTTON2 ? IDCANCEL : IDRETRY;
        case MB_ABORTRETRYIGNORE:
            return IDABORT;
        default:
            return IDOK;
    }
}

int AnswerBox(const std::string& text, UINT type) {
    int answer;
    {
        std::lock_guard<std::mutex> g(answersLock);
        if (answers.empty()) {
            answer = DefaultAnswer(type);
        } else {
            answer = answers.front();
            answers.pop_front();
        }
    }
    std::string line = text;
    for (char& c : line)
        if (c == '\n' || c == '\r')
            c = ' ';
    if (FILE* f = std::fopen((folder + "/boxes.log").c_str(), "a")) {
        std::fprintf(f, "%x %s\n", type, line.c_str());
        std::fclose(f);
    }
    return answer;
}

QWidget* MainWidget() {
    CWnd* main = AfxGetMainWnd();
    return main ? main->GetWidget() : nullptr;
}

std::string Windows() {
    std::string out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible())
            continue;
        QRect g = w->geometry();
        if (!out.empty())
            out += ';';
        out += FromQString(w->windowTitle()) + "|" + std::to_string(g.x()) + "," +
               std::to_string(g.y()) + "," + std::to_string(g.width()) + "," +
               std::to_string(g.height());
    }
    return out;
}

// The first visible window whose run-time class is `name`.
QWidget* WindowOfClass(const std::string& name) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        QList<QWidget*> all = top->findChildren<QWidget*>();
        all.prepend(top);
        for (QWidget* w : all)
            if (CWnd* c = CWnd::FromWidget(w);
                c && w->isVisible() && name == c->GetRuntimeClass()->m_lpszClassName)
                return w;
    }
    return nullptr;
}

// Posts the mouse event, so the command is answered before a handler that waits (a user move
// waits for the game thread) runs.
std::string PostMouse(const std::string& arg) {
    char cls[64], what[16];
    int x, y;
    if (std::sscanf(arg.c_str(), "%63s %15s %d %d", cls, what, &x, &y) != 4)
        return "error";
    QWidget* w = WindowOfClass(cls);
    if (!w)
        return "error no window";
    const std::string kind = what;
    QEvent::Type type;
    Qt::MouseButton button = Qt::LeftButton;
    if (kind == "press" || kind == "rpress")
        type = QEvent::MouseButtonPress;
    else if (kind == "release" || kind == "rrelease")
        type = QEvent::MouseButtonRelease;
    else if (kind == "move")
        type = QEvent::MouseMove;
    else
        return "error";
    if (kind == "rpress" || kind == "rrelease")
        button = Qt::RightButton;
    static Qt::MouseButtons held;
    if (type == QEvent::MouseButtonPress)
        held |= button;
    else if (type == QEvent::MouseButtonRelease)
        held &= ~Qt::MouseButtons(button);
    const QPointF local(x, y);
    const QPointF global = w->mapToGlobal(local);
    auto* event =
        new QMouseEvent(type, local, global, type == QEvent::MouseMove ? Qt::NoButton : button,
                        held, Qt::NoModifier);
    QCoreApplication::postEvent(w, event);
    return "ok";
}

std::string CursorOver(const std::string& cls) {
    QWidget* w = WindowOfClass(cls);
    if (!w)
        return "error no window";
    return std::to_string(CursorResourceId(::GetCursor())) + " " +
           CursorShapeName(CursorShapeOver(w));
}

// Clicks a button of the modal dialog that is up. The click runs after the answer, since it may
// end the dialog's loop, which the command's own handler runs inside.
std::string ClickDialogButton(const std::string& arg) {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog)
        return "error no dialog";
    const UINT id = UINT(std::strtoul(arg.c_str(), nullptr, 10));
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        CWnd* control = CWnd::FromWidget(button);
        if (control && control->GetDlgCtrlID() == id && button->isVisible()) {
            QPointer<QAbstractButton> target(button);
            QTimer::singleShot(0, [target] {
                if (target)
                    target->click();
            });
            return "ok";
        }
    }
    return "error no control";
}

std::string Handle(const std::string& line) {
    auto space = line.find(' ');
    std::string verb = line.substr(0, space);
    std::string arg = space == std::string::npos ? "" : line.substr(space + 1);
    if (verb == "ping")
        return "pong";
    if (verb == "windows")
        return Windows();
    if (verb == "grab") {
        QWidget* w = MainWidget();
        if (!w || arg.empty())
            return "error";
        return w->grab().toImage().save(QString::fromStdString(arg), "PNG") ? "ok" : "error";
    }
    if (verb == "answer") {
        std::lock_guard<std::mutex> g(answersLock);
        answers.push_back(std::atoi(arg.c_str()));
        return "ok";
    }
    if (verb == "command") {
        CWnd* main = AfxGetMainWnd();
        if (!main)
            return "error";
        main->PostMessage(WM_COMMAND, WPARAM(std::strtoul(arg.c_str(), nullptr, 10)), 0);
        return "ok";
    }
    if (verb == "move") {
        QWidget* w = MainWidget();
        int x, y, width, height;
        if (!w || std::sscanf(arg.c_str(), "%d %d %d %d", &x, &y, &width, &height) != 4)
            return "error";
        w->showNormal();
        w->setGeometry(x, y, width, height);
        return "ok";
    }
    if (verb == "bar") {
        // "bar <id>": whether the main window's bar <id> is shown ("1"/"0").
        QWidget* w = MainWidget();
        if (!w)
            return "error";
        for (QWidget* child : w->findChildren<QWidget*>())
            if (CWnd* c = CWnd::FromWidget(child);
                c && c->GetDlgCtrlID() == std::strtoul(arg.c_str(), nullptr, 10) &&
                c->GetParent() == AfxGetMainWnd())
                return child->isVisible() ? "1" : "0";
        return "none";
    }
    if (verb == "close") {
        CWnd* main = AfxGetMainWnd();
        if (!main)
            return "error";
        main->PostMessage(WM_CLOSE, 0, 0);
        return "ok";
    }
    if (verb == "mouse")
        return PostMouse(arg);
    if (verb == "click")
        return ClickDialogButton(arg);
    if (verb == "file")
        return QueueFileAnswer(arg);
    if (verb == "cursor")
        return CursorOver(arg);
    if (auto found = extraCommands.find(verb); found != extraCommands.end())
        return found->second(arg);
    return "error unknown command";
}

void Serve(int listener) {
    int client = ::accept(listener, nullptr, nullptr);
    if (client < 0)
        return;
    std::string line;
    char c;
    while (::read(client, &c, 1) == 1 && c != '\n')
        line += c;
    if (!line.empty()) {
        std::string reply = Handle(line) + "\n";
        // A client that went away must not end the program with SIGPIPE.
        ssize_t ignored = ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
        (void)ignored;
    }
    ::close(client);
}

}  // namespace

void RegisterAutomationCommand(const std::string& verb,
                               std::function<std::string(const std::string&)> handler) {
    extraCommands[verb] = std::move(handler);
}

bool TakeQueuedFileAnswer(std::optional<std::string>* path) {
    std::lock_guard<std::mutex> g(fileAnswersLock);
    if (fileAnswers.empty())
        return false;
    *path = std::move(fileAnswers.front());
    fileAnswers.pop_front();
    return true;
}

bool AutomationEnabled() {
    return !folder.empty();
}

bool StartAutomation() {
    const char* dir = std::getenv("KESTRIX_AUTOMATION");
    if (!dir || !*dir)
        return false;
    folder = dir;
    SetMessageBoxResponder(AnswerBox);
    std::string path = folder + "/control";
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path) {
        DebugPrintf("automation: socket path too long: %s", path.c_str());
        return true;
    }
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    // Another instance that still listens keeps the channel (a second start must not take it).
    int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool taken =
        probe >= 0 && ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (probe >= 0)
        ::close(probe);
    if (taken)
        return true;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::unlink(path.c_str());
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 4) != 0) {
        DebugPrintf("automation: cannot listen on %s", path.c_str());
        if (fd >= 0)
            ::close(fd);
        return true;
    }
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [fd] { Serve(fd); });
    return true;
}

}  // namespace win
