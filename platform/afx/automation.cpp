/*
 * Lets another process drive and inspect the running program with one-line text commands over a
 * Unix socket. StartAutomation opens the socket in a folder named by the environment and ties it
 * to the Qt event loop; Serve then reads a command, has Handle run it and sends the answer back.
 * Actions that may open a modal loop or wait are posted or put on a zero timer, so the answer
 * leaves first. Replies for message boxes and file dialogs are queued ahead by commands and taken
 * when they are asked for.
 */
#include "platform/afx/automation.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QRadioButton>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/afx/controls.h"
#include "platform/afx/cstring.h"
#include "platform/afx/cursor.h"
#include "platform/afx/dialog.h"
#include "platform/afx/frame_wnd.h"
#include "platform/afx/menu.h"
#include "platform/afx/msgbox.h"
#include "platform/afx/qt_bridge.h"
#include "platform/afx/view.h"
#include "platform/afx/win_app.h"
#include "platform/afx/wnd.h"
#include "platform/print/print.h"
#include "platform/win/debug.h"

// Qt's own step that lets a key reach its shortcut before the widget (exported by Qt GUI for
// its test library; declared here as it declares it).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k,
                                               Qt::KeyboardModifiers mods,
                                               const QString& text = QString(),
                                               bool autorep = false, ushort count = 1);

namespace win {
namespace {

// The directory of the control socket and of boxes.log. Empty means automation is off, which is
// what AutomationEnabled tests.
std::string folder;
std::mutex answersLock;
// Button ids for coming message boxes, oldest first, guarded by answersLock. The "answer" command
// adds to it and AnswerBox takes from it.
std::deque<int> answers;
// Verbs added by RegisterAutomationCommand. Handle looks here last, so a built-in verb cannot be
// replaced.
std::map<std::string, std::function<std::string(const std::string&)>> extraCommands;

// ---- File dialog answers ("file <path>|cancel") --------------------------------------------

std::mutex fileAnswersLock;
// An entry without a value stands for a cancelled dialog, one with a value for the chosen path.
std::deque<std::optional<std::string>> fileAnswers;

// The bare word "cancel" is reserved, so a file of that name has to be given with a directory, as
// "./cancel".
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

// The button set and the default button are separate bit groups of `type`, so each is masked out
// before it is compared. MB_YESNO with MB_DEFBUTTON2 gives IDNO, and MB_YESNO alone gives IDYES.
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

// StartAutomation installs this as the message box responder. It takes the oldest queued answer,
// or the default one when none is queued, and records the box in boxes.log.
int AnswerBox(const std::string& text, UINT type) {
    int answer;
    {
        // Held just for the queue, not while the log is written.
        std::lock_guard<std::mutex> g(answersLock);
        if (answers.empty()) {
            answer = DefaultAnswer(type);
        } else {
            answer = answers.front();
            answers.pop_front();
        }
    }
    std::string line = text;
    // Line breaks become spaces, so that each box takes exactly one line of the log.
    for (char& c : line)
        if (c == '\n' || c == '\r')
            c = ' ';
    // Opened for appending and closed again for each box, so the entry is in the file by the time
    // the answer is returned. If the file cannot be opened the entry is lost, but the box is still
    // answered.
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

// Gives "title|x,y,width,height" for each visible top-level window, with semicolons between them.
// The numbers come from geometry(), which leaves out the window manager's frame.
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
        // findChildren does not return the widget it starts from, so the top-level window is put
        // in front and is tested first.
        QList<QWidget*> all = top->findChildren<QWidget*>();
        all.prepend(top);
        for (QWidget* w : all)
            if (CWnd* c = CWnd::FromWidget(w);
                c && w->isVisible() && name == c->GetRuntimeClass()->m_lpszClassName)
                return w;
    }
    return nullptr;
}

// Starts the print job of the first visible view of run-time class `name`, after the answer:
// its print dialog is modal.
std::string PrintView(const std::string& name) {
    QWidget* w = WindowOfClass(name);
    auto* view = w ? dynamic_cast<CView*>(CWnd::FromWidget(w)) : nullptr;
    if (!view)
        return "error no window";
    // The view is reached only while its widget exists: QPointer turns null if the widget is
    // deleted before the timer fires.
    QPointer<QWidget> target(w);
    QTimer::singleShot(0, [target, view] {
        if (target)
            view->OnFilePrint();
    });
    return "ok";
}

// Posts the mouse event, so the command is answered before a handler that waits (a user move
// waits for the game thread) runs.
std::string PostMouse(const std::string& arg) {
    char cls[64], what[16];
    int x, y;
    // The widths 63 and 15 leave room for the closing zero in the two buffers. All four fields are
    // required.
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
    // Kept between calls because a press, the moves and the release come as separate commands. In
    // a left drag the press and the moves carry the left button as held, and the release carries
    // none, as Qt reports a real drag.
    static Qt::MouseButtons held;
    if (type == QEvent::MouseButtonPress)
        held |= button;
    else if (type == QEvent::MouseButtonRelease)
        held &= ~Qt::MouseButtons(button);
    const QPointF local(x, y);
    const QPointF global = w->mapToGlobal(local);
    // A move names no button of its own; the buttons that are down travel in `held`.
    auto* event =
        new QMouseEvent(type, local, global, type == QEvent::MouseMove ? Qt::NoButton : button,
                        held, Qt::NoModifier);
    // The event queue takes ownership of the event and deletes it after delivery, so it has to be
    // on the heap.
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

// A control's id: its window's, or, for a widget of a dialog that a loaded component made with
// plain Qt widgets, its "ctrlId" property. 0 when it has none.
UINT ControlIdOf(QWidget* w) {
    if (CWnd* c = CWnd::FromWidget(w))
        return c->GetDlgCtrlID();
    // A missing property converts to 0, the value that stands for no id.
    return w->property("ctrlId").toUInt();
}

// The dialog the dialog commands act on: the modal dialog that is up, else a visible modeless
// dialog (a palette beside the board).
QWidget* TargetDialog() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    // The window must have a CWnd behind it, so a modeless dialog made of plain Qt widgets is not
    // picked here.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QDialog*>(w) && w->isVisible() && CWnd::FromWidget(w))
            return w;
    return nullptr;
}

// Clicks a button of the dialog that is up. The click runs after the answer, since it may
// end the dialog's loop, which the command's own handler runs inside.
std::string ClickDialogButton(const std::string& arg) {
    QWidget* dialog = TargetDialog();
    if (!dialog)
        return "error no dialog";
    const UINT id = UINT(std::strtoul(arg.c_str(), nullptr, 10));
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        // A hidden button with the wanted id is passed over and the search goes on.
        if (ControlIdOf(button) == id && button->isVisible()) {
            QPointer<QAbstractButton> target(button);
            // QPointer is tested again when the timer fires, since the dialog may have gone by
            // then.
            QTimer::singleShot(0, [target] {
                if (target)
                    target->click();
            });
            return "ok";
        }
    }
    return "error no control";
}

// ---- The modal dialog that is up ----------------------------------------------------------------

// Delivers a key as the window system would: its shortcut (a mnemonic, say) first.
bool SendShortcutOverride(QObject* o, ulong timestamp, int key, Qt::KeyboardModifiers mods,
                          const QString& text) {
    // PressKey relies on the result: it sends the key press itself only when this returns false.
    return qt_sendShortcutOverrideEvent(o, timestamp, key, mods, text);
}

// Makes a text fit the semicolon-separated answer of DescribeDialog. A backslash or semicolon gets
// a backslash in front, a line feed becomes the two characters \n and a carriage return is
// dropped, so "a;b" becomes "a\;b". Commas are left alone, so the text has to stay the last field
// of its entry.
std::string Escape(const QString& text) {
    std::string out;
    for (char c : FromQString(text)) {
        if (c == '\\' || c == ';')
            out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        if (c != '\r')
            out += c;
    }
    return out;
}

// Turns the pair \n into a line feed and a doubled backslash into one. A backslash before another
// character, or at the end of the text, is kept as it is.
QString Unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == '\\')) {
            // The increment steps over the second character of the pair, so it is not read again
            // as text.
            out += text[++i] == 'n' ? '\n' : '\\';
            continue;
        }
        out += text[i];
    }
    return ToQString(out);
}

// The dialog's controls: its widgets that carry a control id, in template order.
std::vector<std::pair<UINT, QWidget*>> DialogControls(QWidget* dialog) {
    std::vector<std::pair<UINT, QWidget*>> out;
    // The search goes through nested widgets too, so controls inside a group or a container are
    // found.
    for (QWidget* w : dialog->findChildren<QWidget*>())
        if (const UINT id = ControlIdOf(w); id != 0)
            out.emplace_back(id, w);
    return out;
}

// Finds a control by its decimal id; with duplicate ids the first one in DialogControls order
// wins. Null when the text is not a number or no control has the id.
QWidget* DialogControl(QWidget* dialog, const std::string& id) {
    char* end = nullptr;
    const UINT wanted = UINT(std::strtoul(id.c_str(), &end, 10));
    // strtoul stops at the first character that is not part of the number. The end of the text or
    // a space may follow, so "12" and "12 5" both mean 12, while "12x" is refused.
    if (id.empty() || (end && *end && *end != ' '))
        return nullptr;
    for (auto& [controlId, w] : DialogControls(dialog))
        if (controlId == wanted)
            return w;
    return nullptr;
}

// The BST_ values are 0 unchecked, 1 checked and 2 indeterminate. DialogCheck compares its wanted
// state with this result, so the description and the command use the same numbers.
int CheckOf(const QAbstractButton* b) {
    if (auto* box = qobject_cast<const QCheckBox*>(b))
        return box->checkState() == Qt::Checked            ? BST_CHECKED
               : box->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE
                                                           : BST_UNCHECKED;
    return b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

// The answer starts with the template id (0 when no CDialog is behind the window) and the title.
// Each control then adds ";id,kind,flags,x y width height,check,value,text", with "-" where a
// field does not apply. An enabled, visible OK button with id 1 might read ";1,button,ev,10 20 80
// 24,-,-,OK".
std::string DescribeDialog(QWidget* dialog) {
    auto* owner = dynamic_cast<CDialog*>(CWnd::FromWidget(dialog));
    std::string out =
        std::to_string(owner ? owner->GetTemplateId() : 0) + "," + Escape(dialog->windowTitle());
    for (auto& [id, w] : DialogControls(dialog)) {
        std::string kind = "other", check = "-", value = "-";
        QString text;
        GetControlText(w, &text);
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            // Check boxes and radio buttons are QAbstractButtons as well, so they are told apart
            // first and the rest count as plain buttons.
            kind = qobject_cast<QCheckBox*>(w)      ? "check"
                   : qobject_cast<QRadioButton*>(w) ? "radio"
                                                    : "button";
            // An ordinary push button has no check state and keeps the "-".
            if (b->isCheckable())
                check = std::to_string(CheckOf(b));
        } else if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                   qobject_cast<QTextEdit*>(w)) {
            kind = "edit";
        } else if (auto* l = qobject_cast<QListWidget*>(w)) {
            kind = "list";
            value = std::to_string(l->currentRow());
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            kind = "combo";
            value = std::to_string(c->currentIndex());
        } else if (auto* bar = qobject_cast<QScrollBar*>(w)) {
            kind = "scroll";
            value = std::to_string(bar->value());
        } else if (auto* p = qobject_cast<QProgressBar*>(w)) {
            kind = "progress";
            value = std::to_string(p->value());
        } else if (qobject_cast<QLabel*>(w)) {
            kind = "static";
        } else if (qobject_cast<QGroupBox*>(w)) {
            kind = "group";
        }
        std::string flags;
        if (w->isEnabled())
            flags += 'e';
        if (w->isVisible())
            flags += 'v';
        if (w == dialog->focusWidget())  // the dialog's focus, whether or not it is active
            flags += 'f';
        // A control may sit inside another widget, so its corner is mapped to the dialog. These
        // are the coordinates DialogMouse takes.
        const QRect r(w->mapTo(dialog, QPoint(0, 0)), w->size());
        out += ";" + std::to_string(id) + "," + kind + "," + (flags.empty() ? "-" : flags) + "," +
               std::to_string(r.x()) + " " + std::to_string(r.y()) + " " +
               std::to_string(r.width()) + " " + std::to_string(r.height()) + "," + check + "," +
               value + "," + Escape(text);
    }
    return out;
}

// Runs `action` just after the answer, on the control while it still exists.
void Later(QWidget* target, std::function<void(QWidget*)> action) {
    QPointer<QWidget> guard(target);
    // A zero timer fires once control is back in the event loop, so a modal loop that the action
    // opens does not hold back the reply.
    QTimer::singleShot(0, [guard, action] {
        if (guard)
            action(guard.data());
    });
}

// The control commands test this before they answer "ok", so a control that a person could not
// operate gives an error instead.
bool Usable(const QWidget* w) {
    return w->isEnabled() && w->isVisible();
}

// Plays a mouse action at a point given in the dialog's coordinates. The events are posted, so
// their handlers run after the answer.
std::string DialogMouse(QWidget* dialog, const std::string& arg) {
    char what[16];
    int x, y;
    if (std::sscanf(arg.c_str(), "%15s %d %d", what, &x, &y) != 3)
        return "error";
    const std::string kind = what;
    using Step = std::pair<QEvent::Type, Qt::MouseButton>;
    // One command may stand for several events. In a double click Qt sends the double-click event
    // in place of the second press, so the order is press, release, double click, release.
    std::vector<Step> steps;
    if (kind == "press")
        steps = {{QEvent::MouseButtonPress, Qt::LeftButton}};
    else if (kind == "release")
        steps = {{QEvent::MouseButtonRelease, Qt::LeftButton}};
    else if (kind == "move")
        steps = {{QEvent::MouseMove, Qt::NoButton}};
    else if (kind == "click")
        steps = {{QEvent::MouseButtonPress, Qt::LeftButton},
                 {QEvent::MouseButtonRelease, Qt::LeftButton}};
    else if (kind == "double")
        steps = {{QEvent::MouseButtonPress, Qt::LeftButton},
                 {QEvent::MouseButtonRelease, Qt::LeftButton},
                 {QEvent::MouseButtonDblClick, Qt::LeftButton},
                 {QEvent::MouseButtonRelease, Qt::LeftButton}};
    else if (kind == "rpress")
        steps = {{QEvent::MouseButtonPress, Qt::RightButton}};
    else if (kind == "rrelease")
        steps = {{QEvent::MouseButtonRelease, Qt::RightButton}};
    else
        return "error";
    // The last valid point is one less than the size: in a dialog 200 wide, x may be 0 to 199.
    if (x < 0 || y < 0 || x >= dialog->width() || y >= dialog->height())
        return "error outside";
    // The event goes straight to the child under the point, or to the dialog itself where there is
    // no child.
    QWidget* target = dialog->childAt(x, y);
    if (!target)
        target = dialog;
    // A widget expects positions relative to its own corner, so the point is converted from the
    // dialog's coordinates.
    const QPointF local = target->mapFrom(dialog, QPoint(x, y));
    const QPointF global = target->mapToGlobal(local);
    // Outlives the call, so that a "move" after a "press" still shows the button as down. It is
    // separate from the state PostMouse keeps.
    static Qt::MouseButtons held;
    for (const auto& [type, button] : steps) {
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
            held |= button;
        else if (type == QEvent::MouseButtonRelease)
            held &= ~Qt::MouseButtons(button);
        QCoreApplication::postEvent(
            target, new QMouseEvent(type, local, global, button, held, Qt::NoModifier));
    }
    return "ok";
}

// Presses and releases the key `arg` ("Ctrl+Z", "Esc", "x") at the focused control inside
// `window`, or at `window` itself, as the window system would: its shortcut first.
std::string PressKey(QWidget* window, const std::string& arg) {
    const QKeySequence sequence = QKeySequence::fromString(ToQString(arg));
    // The empty test comes before sequence[0] is read. Only the first key of a sequence is used:
    // "Ctrl+K, Ctrl+C" presses Ctrl+K.
    if (arg.empty() || sequence.isEmpty() || sequence[0].key() == Qt::Key_unknown)
        return "error";
    const int key = sequence[0].key();
    const Qt::KeyboardModifiers mods = sequence[0].keyboardModifiers();
    QString text;
    // Edit controls insert the event's text, not its key code, so printable keys need one. Qt's
    // code for a letter is its capital, so "x" has to be lowered to give "x", while "Shift+X"
    // gives "X". With Ctrl, Alt or Meta the text stays empty.
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde &&
        !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        text = (mods & Qt::ShiftModifier) ? QString(QChar(key)).toUpper()
                                          : QString(QChar(key)).toLower();
    else if (key == Qt::Key_Return || key == Qt::Key_Enter)
        text = "\r";
    else if (key == Qt::Key_Escape)
        text = QString(QChar(27));
    QWidget* focus = QApplication::focusWidget();
    // Focus in another window does not count; the key then goes to `window` itself.
    QWidget* target = focus && (focus == window || window->isAncestorOf(focus)) ? focus : window;
    Later(target, [key, mods, text](QWidget* w) {
        // The key may destroy its own target, as when Esc closes a dialog, so the release is sent
        // only if the widget is still there.
        QPointer<QWidget> guard(w);
        // When a shortcut takes the key, no press follows, but the release is still sent.
        if (!SendShortcutOverride(w, 0, key, mods, text)) {
            QKeyEvent press(QEvent::KeyPress, key, mods, text);
            QApplication::sendEvent(w, &press);
        }
        if (guard) {
            QKeyEvent release(QEvent::KeyRelease, key, mods, text);
            QApplication::sendEvent(guard.data(), &release);
        }
    });
    return "ok";
}

std::string DialogKey(QWidget* dialog, const std::string& arg) {
    return PressKey(dialog, arg);
}

// "menu <id>": the main window's menu item <id> after its update rule has run, as it shows
// when its menu opens: "<enabled 1|0> <checked 1|0, - when it has no check mark> <text>", the
// text without the keys shown after it; "none" when no menu holds the command.
std::string MenuItemState(const std::string& arg) {
    // A missing main window and one that is not a CFrameWnd both end as a null frame, and so as
    // the answer "none".
    auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    const UINT id = UINT(std::strtoul(arg.c_str(), nullptr, 10));
    QAction* item = frame ? frame->FindMenuAction(id) : nullptr;
    if (!item)
        return "none";
    frame->UpdateAction(item, id);
    QString text = item->text();
    // In a menu text the shortcut follows a tab: of "Open\tCtrl+O" only "Open" is kept.
    if (qsizetype tab = text.indexOf('\t'); tab >= 0)
        text.truncate(tab);
    return std::string(item->isEnabled() ? "1 " : "0 ") +
           (item->isCheckable() ? (item->isChecked() ? "1 " : "0 ") : "- ") + FromQString(text);
}

// Runs the update rule before looking at the item, so a command that is disabled at this moment is
// refused even if the menu last showed it enabled.
std::string ClickMenuItem(const std::string& arg) {
    auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    const UINT id = UINT(std::strtoul(arg.c_str(), nullptr, 10));
    QAction* item = frame ? frame->FindMenuAction(id) : nullptr;
    if (!item)
        return "none";
    frame->UpdateAction(item, id);
    if (!item->isEnabled())
        return "error disabled";
    QPointer<QAction> later(item);
    // The trigger waits for the event loop because the command may open a modal dialog. The item
    // is also the timer's context, so the timer is dropped if the item is deleted.
    QTimer::singleShot(0, item, [later] {
        if (later)
            later->trigger();
    });
    return "ok";
}

// Takes a control id and either one of the words below or a number, the position to drag the thumb
// to.
std::string DialogScroll(QWidget* dialog, const std::string& arg) {
    std::istringstream in(arg);
    std::string id, how;
    if (!(in >> id >> how))
        return "error";
    auto* bar = qobject_cast<QScrollBar*>(DialogControl(dialog, id));
    if (!bar)
        return "error no control";
    if (!Usable(bar))
        return "error disabled";
    // The steps use the bar's own single and page step sizes, and its own limits for top and
    // bottom.
    static const std::map<std::string, QAbstractSlider::SliderAction> actions = {
        {"lineup", QAbstractSlider::SliderSingleStepSub},
        {"linedown", QAbstractSlider::SliderSingleStepAdd},
        {"pageup", QAbstractSlider::SliderPageStepSub},
        {"pagedown", QAbstractSlider::SliderPageStepAdd},
        {"top", QAbstractSlider::SliderToMinimum},
        {"bottom", QAbstractSlider::SliderToMaximum}};
    if (auto found = actions.find(how); found != actions.end()) {
        const QAbstractSlider::SliderAction action = found->second;
        Later(bar, [action](QWidget* w) { static_cast<QScrollBar*>(w)->triggerAction(action); });
        return "ok";
    }
    char* end = nullptr;
    // The whole word has to be a number: "40" is a position, and "40x" leaves `end` at the x and
    // is refused.
    const long position = std::strtol(how.c_str(), &end, 10);
    if (*end)
        return "error";
    // The thumb taken, moved and let go.
    Later(bar, [position](QWidget* w) {
        QPointer<QScrollBar> s(static_cast<QScrollBar*>(w));
        // Qt reports a move as a drag (sliderMoved) only while the slider is down, so this comes
        // before the position is set. A position outside the range is brought back to the nearest
        // limit by Qt.
        s->setSliderDown(true);
        s->setSliderPosition(int(position));
        // The move has already notified the dialog, whose handler may have deleted the bar.
        if (s)
            s->setSliderDown(false);
    });
    return "ok";
}

// The wanted state is 0 unchecked, 1 checked or 2 indeterminate, as DescribeDialog reports it.
std::string DialogCheck(QWidget* dialog, const std::string& arg) {
    std::istringstream in(arg);
    std::string id;
    int wanted = -1;
    if (!(in >> id >> wanted) || wanted < 0 || wanted > 2)
        return "error";
    auto* box = qobject_cast<QCheckBox*>(DialogControl(dialog, id));
    if (!box)
        return "error no control";
    if (!Usable(box))
        return "error disabled";
    // Clicking a two-state box never reaches the indeterminate state, so the request is refused at
    // once.
    if (wanted == BST_INDETERMINATE && !box->isTristate())
        return "error state";
    // Each click notifies the dialog as a person's would; the dialog may change the state
    // itself, so the state is read again before each one.
    Later(box, [wanted](QWidget* w) {
        QPointer<QCheckBox> b(static_cast<QCheckBox*>(w));
        // A three-state box goes round unchecked, indeterminate, checked, so two clicks reach any
        // state: from unchecked to checked takes both. The limit ends the loop when the dialog
        // keeps putting the state back.
        for (int i = 0; i < 3 && b && Usable(b) && CheckOf(b) != wanted; ++i)
            b->click();
    });
    return "ok";
}

// Rows count from 0 in both kinds of control.
std::string DialogSelect(QWidget* dialog, const std::string& arg) {
    std::istringstream in(arg);
    std::string id;
    int row = -1;
    if (!(in >> id >> row) || row < 0)
        return "error";
    QWidget* w = DialogControl(dialog, id);
    auto* combo = qobject_cast<QComboBox*>(w);
    auto* list = qobject_cast<QListWidget*>(w);
    if (!combo && !list)
        return "error no control";
    if (!Usable(w))
        return "error disabled";
    // Checked before the answer, so the caller hears of a bad row. With three rows, 0 to 2 are
    // accepted.
    if ((combo && row >= combo->count()) || (list && row >= list->count()))
        return "error no row";
    // As a person picks the row: the selection changes and the choice is reported.
    Later(w, [row](QWidget* target) {
        if (auto* c = qobject_cast<QComboBox*>(target)) {
            c->setCurrentIndex(row);
            // Setting the index from code does not emit activated, the signal of a person's
            // choice, so it is emitted by hand. It goes out even when the row was already the
            // current one.
            Q_EMIT c->activated(row);
        } else if (auto* l = qobject_cast<QListWidget*>(target)) {
            l->setCurrentRow(row);
        }
    });
    return "ok";
}

std::string DialogRadio(QWidget* dialog, const std::string& arg) {
    auto* radio = qobject_cast<QRadioButton*>(DialogControl(dialog, arg));
    if (!radio)
        return "error no control";
    if (!Usable(radio))
        return "error disabled";
    // Choosing the button that is already set answers "ok" without a click, so the dialog is not
    // notified again.
    if (!radio->isChecked())
        Later(radio, [](QWidget* w) { static_cast<QRadioButton*>(w)->click(); });
    return "ok";
}

std::string DialogText(QWidget* dialog, const std::string& arg) {
    // Only the first space separates, so the text may hold spaces: "1003 two words" enters "two
    // words" in control 1003. Without a space the text is empty and the control is cleared.
    const auto space = arg.find(' ');
    const std::string id = arg.substr(0, space);
    const QString text = Unescape(space == std::string::npos ? "" : arg.substr(space + 1));
    QWidget* w = DialogControl(dialog, id);
    auto* line = qobject_cast<QLineEdit*>(w);
    auto* plain = qobject_cast<QPlainTextEdit*>(w);
    auto* rich = qobject_cast<QTextEdit*>(w);
    auto* combo = qobject_cast<QComboBox*>(w);
    // A combo box qualifies only when it is editable, since otherwise it has no line edit to type
    // into.
    if (!line && !plain && !rich && !(combo && combo->isEditable()))
        return "error no control";
    // A read-only field still counts as enabled in Qt, so it needs its own test.
    if (!Usable(w) || (line && line->isReadOnly()) || (plain && plain->isReadOnly()) ||
        (rich && rich->isReadOnly()))
        return "error disabled";
    // As a person does it: into the control, everything selected, the new text typed over it.
    Later(w, [text](QWidget* target) {
        target->setFocus(Qt::OtherFocusReason);
        if (auto* l = qobject_cast<QLineEdit*>(target)) {
            l->selectAll();
            // insert() replaces the selection and checks the result against the field's validator,
            // as typing does.
            l->insert(text);
        } else if (auto* p = qobject_cast<QPlainTextEdit*>(target)) {
            p->selectAll();
            p->insertPlainText(text);
        } else if (auto* t = qobject_cast<QTextEdit*>(target)) {
            t->selectAll();
            t->insertPlainText(text);
        } else if (auto* c = qobject_cast<QComboBox*>(target); c && c->lineEdit()) {
            c->lineEdit()->selectAll();
            c->lineEdit()->insert(text);
        }
    });
    return "ok";
}

// Saves the dialog's picture as PNG, whatever the file's extension. grab() has the widget paint
// itself, so windows lying over the dialog do not show in it.
std::string GrabDialog(QWidget* dialog, const std::string& path) {
    if (path.empty())
        return "error";
    return dialog->grab().toImage().save(ToQString(path), "PNG") ? "ok" : "error";
}

// Ends a dialog in one of three ways. With a CWnd behind it, the id is posted as a WM_COMMAND, as
// from its own button. Without one, a visible button of that id is clicked, and failing that a
// QDialog is accepted for IDOK and rejected for other ids.
std::string EndDialogWith(QWidget* dialog, int id) {
    CWnd* owner = CWnd::FromWidget(dialog);
    if (!owner) {
        // A component's own dialog: its button of that id, as a person would press it.
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
            if (ControlIdOf(button) == UINT(id) && button->isVisible()) {
                QPointer<QAbstractButton> target(button);
                QTimer::singleShot(0, [target] {
                    if (target)
                        target->click();
                });
                return "ok";
            }
        // A dialog of the platform's own (the print dialog) ends as its buttons would end it.
        if (auto* own = qobject_cast<QDialog*>(dialog)) {
            // Deferred and guarded like the click above, since accepting or rejecting ends the
            // loop this command runs in.
            QPointer<QDialog> target(own);
            QTimer::singleShot(0, [target, id] {
                if (target)
                    id == IDOK ? target->accept() : target->reject();
            });
            return "ok";
        }
        // Reached when the modal widget has no CWnd, no matching button and is not a QDialog.
        return "error no dialog";
    }
    ::PostMessage(owner->GetSafeHwnd(), WM_COMMAND, WPARAM(id), 0);
    return "ok";
}

// The dialog commands; false when `verb` is none of them.
bool DialogCommand(const std::string& verb, const std::string& arg, std::string* answer) {
    // Built once, on the first call. The handlers can rely on a dialog that is not null, because
    // it is looked up below before one of them is called.
    static const std::map<std::string, std::function<std::string(QWidget*, const std::string&)>>
        commands = {
            {"dialog", [](QWidget* d, const std::string&) { return DescribeDialog(d); }},
            {"dialogmouse", DialogMouse},
            {"dialogkey", DialogKey},
            {"dialogscroll", DialogScroll},
            {"grabdialog", GrabDialog},
            {"dialogcheck", DialogCheck},
            {"dialogradio", DialogRadio},
            {"dialogselect", DialogSelect},
            {"dialogtext", DialogText},
            {"dialogok", [](QWidget* d, const std::string&) { return EndDialogWith(d, IDOK); }},
            {"dialogcancel",
             [](QWidget* d, const std::string&) { return EndDialogWith(d, IDCANCEL); }},
        };
    // The verb is looked up before the dialog. An unknown verb can then go on to the registered
    // commands, while a known one without a dialog gets its own error.
    auto found = commands.find(verb);
    if (found == commands.end())
        return false;
    QWidget* dialog = TargetDialog();
    *answer = dialog ? found->second(dialog, arg) : "error no dialog";
    return true;
}

// ---- End of the modal dialog's commands ------------------------------------------------------

// ---- Context menus ("popup") ------------------------------------------------------------------

void AppendPopupItems(const CMenu& menu, std::string& out) {
    // Submenus are flattened: their items appear in place, with no entry for the submenu itself,
    // and separators are left out. An entry reads ";id,e,text", with "-" for the e when the item
    // is grayed.
    for (const CMenu::Item& i : menu.Items()) {
        if (i.popup)
            AppendPopupItems(*i.popup, out);
        else if (!i.separator)
            out += ";" + std::to_string(i.id) + "," + (i.grayed ? "-" : "e") + "," + i.text;
    }
}

std::string DescribePopupMenu() {
    // The answer begins with the menu's resource id, and its items follow.
    const CMenu* menu = ShownPopupMenu();
    if (!menu)
        return "none";
    std::string out = std::to_string(menu->ResourceId());
    AppendPopupItems(*menu, out);
    return out;
}

// The verb ends at the first space and the rest is passed on unchanged. Built-in verbs are tried
// first, then the dialog commands, then the registered ones.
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
        // The number is the id of the button to press, so "answer 6" means Yes. Several answers
        // can be queued before the boxes come up.
        answers.push_back(std::atoi(arg.c_str()));
        return "ok";
    }
    if (verb == "command") {
        CWnd* main = AfxGetMainWnd();
        if (!main)
            return "error";
        // Posted rather than sent, so a command that opens a dialog does not hold up the reply.
        main->PostMessage(WM_COMMAND, WPARAM(std::strtoul(arg.c_str(), nullptr, 10)), 0);
        return "ok";
    }
    if (verb == "move") {
        QWidget* w = MainWidget();
        int x, y, width, height;
        if (!w || std::sscanf(arg.c_str(), "%d %d %d %d", &x, &y, &width, &height) != 4)
            return "error";
        // Leaves the maximized or minimized state first, so that the geometry applies to the
        // normal window.
        w->showNormal();
        w->setGeometry(x, y, width, height);
        return "ok";
    }
    if (verb == "bar") {
        // "bar <id>": whether the main window's bar <id> is shown ("1"/"0").
        QWidget* w = MainWidget();
        if (!w)
            return "error";
        // The parent test keeps out a deeper control that happens to have the same id as a bar.
        for (QWidget* child : w->findChildren<QWidget*>())
            if (CWnd* c = CWnd::FromWidget(child);
                c && c->GetDlgCtrlID() == std::strtoul(arg.c_str(), nullptr, 10) &&
                c->GetParent() == AfxGetMainWnd())
                return child->isVisible() ? "1" : "0";
        // Tells a bar that does not exist from one that is hidden, which answers "0".
        return "none";
    }
    if (verb == "close") {
        CWnd* main = AfxGetMainWnd();
        if (!main)
            return "error";
        // Posted, so the reply is on its way before the window starts to close.
        main->PostMessage(WM_CLOSE, 0, 0);
        return "ok";
    }
    if (verb == "menu")
        return MenuItemState(arg);
    if (verb == "menuclick")
        return ClickMenuItem(arg);
    if (verb == "key") {
        QWidget* w = MainWidget();
        // Keys for a dialog go through "dialogkey"; this one aims at the main window.
        return w ? PressKey(w, arg) : "error";
    }
    if (verb == "mouse")
        return PostMouse(arg);
    if (verb == "click")
        return ClickDialogButton(arg);
    if (verb == "print")
        return PrintView(arg);
    if (verb == "printto") {
        if (arg.empty())
            return "error";
        QueuePrintToFile(arg);
        return "ok";
    }
    if (verb == "file")
        return QueueFileAnswer(arg);
    if (verb == "cursor")
        return CursorOver(arg);
    if (verb == "popup")
        return DescribePopupMenu();
    if (verb == "popupchoose") {
        // Id 0 means cancel to the call below. Text that is not a number also converts to 0, so 0
        // is let through only for the word "cancel".
        const UINT id = arg == "cancel" ? 0 : UINT(std::strtoul(arg.c_str(), nullptr, 10));
        return (arg == "cancel" || id) && EndShownPopupMenu(id) ? "ok" : "error";
    }
    if (std::string answer; DialogCommand(verb, arg, &answer))
        return answer;
    if (auto found = extraCommands.find(verb); found != extraCommands.end())
        return found->second(arg);
    return "error unknown command";
}

// Handles one connection from accept to close: one command, one reply. The command ends at a line
// feed or at the end of the input, and an empty one gets no reply.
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

// Registering a verb again replaces its handler. The map has no lock, unlike the two answer
// queues, so calls belong on the thread that runs Handle.
void RegisterAutomationCommand(const std::string& verb,
                               std::function<std::string(const std::string&)> handler) {
    extraCommands[verb] = std::move(handler);
}

// Returns false and leaves `path` alone when nothing is queued. True with an empty optional is a
// queued cancel, so a caller has to look at both.
bool TakeQueuedFileAnswer(std::optional<std::string>* path) {
    std::lock_guard<std::mutex> g(fileAnswersLock);
    if (fileAnswers.empty())
        return false;
    *path = std::move(fileAnswers.front());
    fileAnswers.pop_front();
    return true;
}

// Also true when the control socket could not be opened, because the folder is set before that is
// tried.
bool AutomationEnabled() {
    return !folder.empty();
}

// Returns whether automation is on, not whether the socket is open: once the environment names a
// folder, each path ends in true. The application object has to exist by then, since the notifier
// becomes its child.
bool StartAutomation() {
    const char* dir = std::getenv("KESTRIX_AUTOMATION");
    if (!dir || !*dir)
        return false;
    folder = dir;
    // Installed before the socket is tried, so message boxes are answered even after one of the
    // early returns below.
    SetMessageBoxResponder(AnswerBox);
    std::string path = folder + "/control";
    sockaddr_un address{};
    // sun_path is a fixed array that must also hold the closing zero, hence >=. On Linux it has
    // 108 bytes, so a path may have 107. The strcpy below depends on this test.
    if (path.size() >= sizeof address.sun_path) {
        DebugPrintf("automation: socket path too long: %s", path.c_str());
        return true;
    }
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    // Another instance that still listens keeps the channel (a second start must not take it).
    int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Connecting succeeds only while a process listens. A socket file left behind by a finished
    // one refuses, and the path can then be taken over.
    bool taken =
        probe >= 0 && ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (probe >= 0)
        ::close(probe);
    if (taken)
        return true;
    // bind fails on a path that exists, even a dead socket file, so the file is removed before it.
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::unlink(path.c_str());
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 4) != 0) {
        DebugPrintf("automation: cannot listen on %s", path.c_str());
        if (fd >= 0)
            ::close(fd);
        return true;
    }
    // A listening socket becomes readable when a connection waits, which is when Serve is called
    // to accept it. As a child of the application object, the notifier lives as long as that does.
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [fd] { Serve(fd); });
    return true;
}

}  // namespace win
