// The automation channel's dialog commands on a modal dialog, driven over the channel's socket
// from another thread as a test program would: the listing of the controls, and checks, radio
// buttons, edits, keys, mouse clicks and scroll bars worked as a person would, each reaching
// the dialog as its notifications; OK and Cancel; and the errors.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/dialog_automation.h"
#include "platform/afx/automation.h"
#include "platform/afx/controls.h"
#include "platform/afx/dialog.h"
#include "support/dialog_test_util.h"

namespace {

using testing_support::AutomationCommand;
using testing_support::DialogState;
using testing_support::ParseDialog;

// Static initialisation registers this before the tests run; googletest then owns the object and
// calls its set-up ahead of the first test.
testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new dlgtest::GuiEnvironment);

// The channel of this test program, in a folder of its own.
std::string Channel() {
    // The static's initialiser runs once, on the first call, in whichever thread makes it. The
    // variable naming the folder is set before StartAutomation, and the process id keeps test
    // programs running side by side apart.
    static const std::string folder = [] {
        std::string dir =
            QDir::tempPath().toStdString() + "/kestrix_dlgauto_" + std::to_string(::getpid());
        QDir().mkpath(QString::fromStdString(dir));
        ::setenv("KESTRIX_AUTOMATION", dir.c_str(), 1);
        win::StartAutomation();
        return dir;
    }();
    return folder + "/control";
}

std::string Ask(const std::string& line) {
    return AutomationCommand(Channel(), line);
}

// Asks from another thread while this one handles the channel, as it does with no dialog up.
std::string AskWithNoDialog(const std::string& line) {
    // Called here first so that the channel is started by this thread and not by the asker, whose
    // Ask would otherwise be the first to need it.
    Channel();
    std::atomic<bool> done{false};
    std::string answer;
    std::thread asker([&] {
        answer = Ask(line);
        done = true;
    });
    // The asker's answer depends on this thread handling events, so joining at once would leave
    // both waiting. The answer is written before done is set and read after the join, so it needs
    // no lock.
    while (!done)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    asker.join();
    return answer;
}

// Reads the dialog until `ready` holds (the actions run after their answer); the last state.
DialogState WaitForDialog(const std::function<bool(const DialogState&)>& ready) {
    // After 20 seconds the last state read is returned even if it was never ready, or an empty one
    // if no answer could be parsed; the caller's own checks then report what is missing.
    DialogState last;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         std::chrono::steady_clock::now() < until;) {
        // An answer that does not parse is passed over and asked again 30 ms later, so a script
        // may start before its dialog is up.
        if (auto state = ParseDialog(Ask("dialog"))) {
            last = *state;
            if (ready(last))
                return last;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return last;
}

// 9001 with the notifications it receives, and its data exchanged at OK.
class RecordingDlg : public CDialog {
  public:
    RecordingDlg() : CDialog(9001) {}
    int sound = 1;
    int mode = 0;
    CString name = "abc";
    CString help;

    std::vector<std::pair<UINT, WPARAM>> Events() {
        // The dialog's thread appends while the script's thread reads, so both take the lock, and
        // the caller gets a copy it can walk without it.
        std::lock_guard<std::mutex> g(m_lock);
        return m_events;
    }

    BOOL OnInitDialog() override {
        auto* bar = static_cast<CScrollBar*>(GetDlgItem(1008));
        bar->SetScrollRange(0, 10);
        bar->SetScrollPos(2);
        static_cast<CProgressCtrl*>(GetDlgItem(1205))->SetPos(40);
        // Gives the listing a disabled control to show and the refusal test an edit that must not
        // be written.
        GetDlgItem(1233)->EnableWindow(FALSE);
        return CDialog::OnInitDialog();
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Logged before it is handled, so the command that ends the dialog is in the log too. The
        // lock is released before the base call because handling one message can send another into
        // this function, and std::mutex cannot be taken twice by one thread.
        if (message == WM_COMMAND || message == WM_VSCROLL) {
            std::lock_guard<std::mutex> g(m_lock);
            m_events.emplace_back(message, wParam);
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }

  protected:
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Check(dx, 1014, sound);
        DDX_Radio(dx, 1216, mode);
        DDX_Text(dx, 1160, name);
        DDX_Text(dx, 1221, help);
    }

  private:
    std::mutex m_lock;
    std::vector<std::pair<UINT, WPARAM>> m_events;
};

// Looks for one exact pair anywhere in the log; order, repeats and other entries do not matter.
bool Has(const std::vector<std::pair<UINT, WPARAM>>& events, UINT message, WPARAM wParam) {
    for (const auto& e : events)
        if (e.first == message && e.second == wParam)
            return true;
    return false;
}

// Runs `dialog` modally while `script` plays the user from another thread; a script that
// leaves the dialog open has it ended with -2 after a minute.
INT_PTR RunScripted(CDialog& dialog, const std::function<void()>& script) {
    Channel();
    std::thread player(script);
    QTimer rescue;
    rescue.setSingleShot(true);
    // The timer belongs to this thread, so it fires inside DoModal's event loop and EndDialog is
    // called on the dialog's own thread.
    QObject::connect(&rescue, &QTimer::timeout, [&dialog] { dialog.EndDialog(-2); });
    rescue.start(60000);
    INT_PTR result = dialog.DoModal();
    // The script writes to the caller's locals by reference, so it must have finished before the
    // caller reads them.
    player.join();
    return result;
}

TEST(DialogAutomation, ListsTheControlsAndWorksThemAsAPersonWouldToOk) {
    RecordingDlg dlg;
    std::string png =
        QDir::tempPath().toStdString() + "/kestrix_dlgauto_" + std::to_string(::getpid()) + ".png";
    DialogState first, checked, typed, scrolled;
    std::vector<std::string> answers;
    INT_PTR result = RunScripted(dlg, [&] {
        first = WaitForDialog([](const DialogState& s) { return s.Find(1014); });
        answers.push_back(Ask("dialogcheck 1014 0"));
        answers.push_back(Ask("dialogradio 1218"));
        checked = WaitForDialog([](const DialogState& s) {
            return s.Find(1014)->check == 0 && s.Find(1218)->check == 1;
        });
        // This replaces the whole text and leaves the focus in the edit, so the key sent next
        // lands behind it: abc becomes Zed, then Zedx.
        answers.push_back(Ask("dialogtext 1160 Zed"));
        answers.push_back(Ask("dialogkey x"));
        // A command is one line, so a newline travels as backslash and n, and a backslash as two.
        // The C++ literal doubles each of them once more.
        answers.push_back(Ask("dialogtext 1221 a;b\\nc\\\\d"));
        typed = WaitForDialog([](const DialogState& s) {
            return s.Find(1160)->text == "Zedx" && s.Find(1221)->text == "a;b\nc\\d";
        });
        answers.push_back(Ask("dialogscroll 1008 linedown"));
        answers.push_back(Ask("dialogscroll 1008 7"));
        answers.push_back(Ask("dialogmouse click " + first.Find(1171)->Middle()));
        // The wait looks at the event log and ignores the listing, because the handling of a
        // scroll or a push button shows there. Both events must be in before the script goes on to
        // close the dialog.
        scrolled = WaitForDialog([&](const DialogState&) {
            auto e = dlg.Events();
            return Has(e, WM_VSCROLL, MAKELONG(SB_THUMBPOSITION, 7)) &&
                   Has(e, WM_COMMAND, MAKELONG(1171, BN_CLICKED));
        });
        // The picture has to be taken before OK, while there is still a dialog to grab.
        answers.push_back(Ask("grabdialog " + png));
        answers.push_back(Ask("dialogok"));
    });
    EXPECT_EQ(result, IDOK);
    for (const std::string& a : answers)
        EXPECT_EQ(a, "ok");

    // The listing: the template, each control's kind, state and place.
    EXPECT_EQ(first.templateId, 9001u);
    ASSERT_TRUE(first.Find(1014) && first.Find(1216) && first.Find(1008) && first.Find(1));
    EXPECT_EQ(first.Find(1014)->kind, "check");
    EXPECT_EQ(first.Find(1014)->check, 1);
    EXPECT_EQ(first.Find(1014)->text, "Sound");
    EXPECT_EQ(first.Find(1216)->kind, "radio");
    EXPECT_EQ(first.Find(1216)->check, 1);
    EXPECT_EQ(first.Find(1217)->check, 0);
    EXPECT_EQ(first.Find(1160)->kind, "edit");
    EXPECT_EQ(first.Find(1160)->text, "abc");
    // -1 marks a control that has no check state, as against 0 for one that is unchecked.
    EXPECT_EQ(first.Find(1160)->check, -1);
    EXPECT_FALSE(first.Find(1233)->Enabled());
    EXPECT_TRUE(first.Find(1232)->Enabled());
    EXPECT_EQ(first.Find(1008)->kind, "scroll");
    EXPECT_EQ(first.Find(1008)->value, 2);
    EXPECT_EQ(first.Find(1205)->kind, "progress");
    EXPECT_EQ(first.Find(1205)->value, 40);
    EXPECT_EQ(first.Find(1093)->kind, "list");
    EXPECT_EQ(first.Find(1303)->kind, "static");
    EXPECT_EQ(first.Find(1)->kind, "button");
    EXPECT_EQ(first.Find(1)->text, "OK");
    EXPECT_EQ(first.Find(1014)->x, 10);
    EXPECT_EQ(first.Find(1014)->y, 40);
    EXPECT_EQ(first.Find(1014)->width, 120);

    // Each action reached the dialog as the person's would have.
    EXPECT_EQ(checked.Find(1216)->check, 0) << "the radio group kept two checks";
    EXPECT_EQ(typed.Find(1160)->text, "Zedx") << "the key did not reach the focused edit";
    EXPECT_TRUE(typed.Find(1221)->Focused()) << "the edit last typed into has the focus";
    EXPECT_FALSE(typed.Find(1160)->Focused());
    EXPECT_EQ(typed.Find(1221)->text, "a;b\nc\\d");
    auto events = dlg.Events();
    EXPECT_TRUE(Has(events, WM_COMMAND, MAKELONG(1014, BN_CLICKED)));
    EXPECT_TRUE(Has(events, WM_COMMAND, MAKELONG(1218, BN_CLICKED)));
    EXPECT_TRUE(Has(events, WM_COMMAND, MAKELONG(1160, EN_CHANGE)));
    EXPECT_TRUE(Has(events, WM_VSCROLL, MAKELONG(SB_LINEDOWN, 0)));
    // A jump to 7 must arrive both as a drag in progress and as its final position. The low word
    // holds the scroll code and the high word the position, which is 0 for the line down above.
    EXPECT_TRUE(Has(events, WM_VSCROLL, MAKELONG(SB_THUMBTRACK, 7)));
    EXPECT_TRUE(Has(events, WM_VSCROLL, MAKELONG(SB_THUMBPOSITION, 7)));
    EXPECT_TRUE(Has(events, WM_COMMAND, MAKELONG(1171, BN_CLICKED))) << "the click missed";
    // OK took the data.
    EXPECT_EQ(dlg.sound, 0);
    // The index counts from 1216, the first button of the group: 1218 is the third, so 2.
    EXPECT_EQ(dlg.mode, 2);
    EXPECT_EQ(std::string(dlg.name), "Zedx");
    QImage shot(QString::fromStdString(png));
    EXPECT_FALSE(shot.isNull());
    // The picture must reach at least to the right edge of 1221, so a grab of only the left part
    // fails.
    EXPECT_GE(shot.width(), first.Find(1221)->x + first.Find(1221)->width);
    std::remove(png.c_str());
}

TEST(DialogAutomation, RefusesWhatAPersonCouldNotDoAndCancelEndsTheDialog) {
    EXPECT_EQ(AskWithNoDialog("dialog"), "error no dialog");
    EXPECT_EQ(AskWithNoDialog("dialogok"), "error no dialog");
    struct Case {
        const char* line;
        const char* expected;
        std::string answer;
    };
    // The cases run in this order, with the cancel last because the others need the dialog open. A
    // control of the wrong kind is answered like an unknown id: 1014 is a check box, so dialogtext
    // refuses it just as it does 9999. A check value of 2 has an answer of its own, and a missing
    // argument gives the bare error.
    std::vector<Case> cases = {
        {"dialogtext 1233 12", "error disabled", {}},
        {"dialogtext 9999 x", "error no control", {}},
        {"dialogtext 1014 x", "error no control", {}},
        {"dialogcheck 1216 1", "error no control", {}},
        {"dialogcheck 1014 2", "error state", {}},
        {"dialogcheck 1014", "error", {}},
        {"dialogradio 1014", "error no control", {}},
        {"dialogscroll 1205 linedown", "error no control", {}},
        {"dialogscroll 1008 sideways", "error", {}},
        {"dialogmouse click 5000 5", "error outside", {}},
        {"dialogmouse wave 5 5", "error", {}},
        {"dialogkey", "error", {}},
        {"grabdialog", "error", {}},
        {"dialogcancel", "ok", {}},
    };
    RecordingDlg dlg;
    DialogState before, after;
    std::size_t initEvents = 0;
    INT_PTR result = RunScripted(dlg, [&] {
        before = WaitForDialog([](const DialogState& s) { return s.Find(1014); });
        initEvents = dlg.Events().size();  // the set-up's own notifications
        for (Case& c : cases) {
            // The state is read once more after the last refused command, since the cancel leaves
            // no dialog to list.
            if (std::string(c.line) == "dialogcancel")
                after = WaitForDialog([](const DialogState&) { return true; });
            // Answers are stored and compared after the run, when a failure can no longer keep the
            // script from closing the dialog.
            c.answer = Ask(c.line);
        }
    });
    EXPECT_EQ(result, IDCANCEL);
    for (const Case& c : cases)
        EXPECT_EQ(c.answer, c.expected) << c.line;
    ASSERT_TRUE(before.Find(1233) && after.Find(1233));
    EXPECT_EQ(after.Find(1233)->text, before.Find(1233)->text) << "a disabled edit was written";
    EXPECT_EQ(after.Find(1014)->check, 1);
    // The high word of a button's command is its notification code, and BN_CLICKED is 0, so the
    // bare id is the whole value.
    const std::vector<std::pair<UINT, WPARAM>> onlyCancel = {{WM_COMMAND, WPARAM(IDCANCEL)}};
    auto events = dlg.Events();
    // With the set-up's entries dropped, the comparison is exact: a single notification from a
    // refused command would show as an extra entry.
    events.erase(events.begin(), events.begin() + std::ptrdiff_t(initEvents));
    EXPECT_EQ(events, onlyCancel) << "a refused command reached the dialog";
}

}  // namespace
