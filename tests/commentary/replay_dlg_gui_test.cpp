// The replay dialog from its template in the real resource library: its buttons send the board
// view its commands, its combos set the playback settings, one is open at a time, and the
// user's Escape tells the board before the dialog goes, while the program's close does not.
#include "commentary/replay_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <vector>

#include "board/board_view.h"
#include "common/real_resources.h"
#include "core/presentation_code.h"
#include "core/view_handles.h"
#include "platform/afx/wnd.h"
#include "platform/win/window.h"

namespace {

// A real window that takes the board's place as the target of the dialog's commands and keeps
// their ids in order of arrival.
class BoardStandIn : public CWnd {
  public:
    std::vector<UINT> commands;

  protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The low word of wParam is the command id. Commands stop here, while other messages go on
        // to the base class, which the window needs for its creation and destruction.
        if (message == WM_COMMAND) {
            commands.push_back(UINT(LOWORD(wParam)));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class ReplayDialog : public ::testing::Test {
  protected:
    // Qt allows one application object per process and keeps references to argc and argv, so these
    // are static and an existing instance is reused. It has to exist before any widget is created.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "replay_dlg_gui_test";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
        win::AttachGuiThread();
    }
    void SetUp() override {
        ASSERT_TRUE(resources.Loaded());
        ASSERT_TRUE(board.Create(nullptr, "board", WS_VISIBLE, RECT{0, 0, 50, 50}, nullptr, 0));
        // The dialog finds the board through this global handle, so the window must have been
        // created by now.
        g_hBoardView = board.m_hWnd;
        InstallReplayDialogHooks();
        // Both settings are globals that the tests change, so each test starts again from the
        // middle values.
        pcode::PresentationSpeed = 1;
        pcode::PresentationDetail = 1;
    }
    void TearDown() override {
        // A dialog left open by a test is closed first, while the board window and its handle are
        // still valid.
        if (g_pReplayDlg)
            g_pReplayDlg->CloseQuietly();
        g_hBoardView = nullptr;
        board.DestroyWindow();
        PresentationHooks() = {};
    }
    // Needs an open dialog, and gives null if the control isn't a combo box.
    static CComboBox* Combo(UINT id) {
        return dynamic_cast<CComboBox*>(g_pReplayDlg->GetDlgItem(id));
    }
    static QComboBox* ComboWidget(UINT id) {
        return qobject_cast<QComboBox*>(Combo(id)->GetWidget());
    }

    testing_support::RealResources resources;
    BoardStandIn board;
};

TEST_F(ReplayDialog, ButtonsSendTheBoardItsCommands) {
    PresentationHooks().openReplayDialog(nullptr, TRUE, TRUE);
    ASSERT_NE(g_pReplayDlg, nullptr);
    CReplayDlg* first = g_pReplayDlg;
    // The second call has to leave the existing dialog in place, which the pointer comparison
    // checks.
    PresentationHooks().openReplayDialog(nullptr, TRUE, TRUE);
    EXPECT_EQ(g_pReplayDlg, first) << "one at a time";
    for (UINT id : {IDC_REPLAY_PLAY, IDC_REPLAY_STOP, IDC_REPLAY_PAUSE, IDC_REPLAY_REVERSE,
                    IDC_REPLAY_FORWARD}) {
        auto* button = qobject_cast<QPushButton*>(g_pReplayDlg->GetDlgItem(id)->GetWidget());
        ASSERT_NE(button, nullptr) << id;
        EXPECT_FALSE(button->icon().isNull()) << id << ": its pictures";
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Comparing the whole list checks the order and also that no click sent a second command.
    EXPECT_EQ(board.commands, (std::vector<UINT>{ID_REPLAY_PLAY, ID_REPLAY_STOP, ID_REPLAY_PAUSE,
                                                 ID_REPLAY_REVERSE, ID_REPLAY_FORWARD}));
}

TEST_F(ReplayDialog, CombosSetSpeedAndDetail) {
    // The speed setting runs against the list: 2 is shown as row 0, "Slow", and choosing row 2,
    // "Fast", stores 0.
    pcode::PresentationSpeed = 2;
    PresentationHooks().openReplayDialog(nullptr, TRUE, TRUE);
    ASSERT_NE(g_pReplayDlg, nullptr);
    EXPECT_EQ(Combo(IDC_REPLAY_SPEED)->GetCurSel(), 0);  // "Slow"
    EXPECT_EQ(Combo(IDC_REPLAY_DETAIL)->GetCount(), 3);
    EXPECT_EQ(Combo(IDC_REPLAY_DETAIL)->GetCurSel(), 1);
    ComboWidget(IDC_REPLAY_SPEED)->setCurrentIndex(2);  // the user picks "Fast"
    // Qt emits `activated` only for a user's choice and not when the index is set by code, so the
    // test sends the signal itself.
    ComboWidget(IDC_REPLAY_SPEED)->activated(2);
    EXPECT_EQ(pcode::PresentationSpeed.load(), 0);
    Combo(IDC_REPLAY_DETAIL)->SetCurSel(2);
    ComboWidget(IDC_REPLAY_DETAIL)->activated(2);
    EXPECT_EQ(pcode::PresentationDetail.load(), 0);  // "Thorough"
    // Only one dialog can be open, so this one must go before another can be opened with different
    // arguments.
    g_pReplayDlg->CloseQuietly();
    EXPECT_EQ(g_pReplayDlg, nullptr);

    // Detail not offered: "Normal" alone, disabled, the setting kept.
    pcode::PresentationDetail = 1;
    // The last argument is what differs from the earlier calls, and it withholds the choice of
    // detail.
    PresentationHooks().openReplayDialog(nullptr, TRUE, FALSE);
    ASSERT_NE(g_pReplayDlg, nullptr);
    CComboBox* detail = Combo(IDC_REPLAY_DETAIL);
    ASSERT_EQ(detail->GetCount(), 1);
    CString row;
    detail->GetLBText(0, row);
    EXPECT_STREQ(LPCSTR(row), "Normal");
    EXPECT_FALSE(detail->IsWindowEnabled());
    EXPECT_EQ(pcode::PresentationDetail.load(), 1);
}

TEST_F(ReplayDialog, EscapeTellsTheBoardTheProgramsCloseDoesNot) {
    PresentationHooks().openReplayDialog(nullptr, TRUE, TRUE);
    ASSERT_NE(g_pReplayDlg, nullptr);
    // This is the program's way of closing: the dialog is gone at once and the board has received
    // nothing.
    PresentationHooks().closeReplayDialog(nullptr);
    EXPECT_EQ(g_pReplayDlg, nullptr);
    EXPECT_TRUE(board.commands.empty());

    PresentationHooks().openReplayDialog(nullptr, TRUE, TRUE);
    ASSERT_NE(g_pReplayDlg, nullptr);
    QTest::keyClick(g_pReplayDlg->GetWidget(), Qt::Key_Escape);
    // Lets any events still queued after the key press run before the result is checked.
    QApplication::processEvents();
    EXPECT_EQ(g_pReplayDlg, nullptr);
    // Exactly one command is expected, so the earlier program close must not have added its own.
    EXPECT_EQ(board.commands, (std::vector<UINT>{ID_REPLAY_CLOSE}));
}

}  // namespace
