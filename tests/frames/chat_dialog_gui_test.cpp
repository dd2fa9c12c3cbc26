// The network chat dialog from its template in the staged resource library: remarks, typed
// lines, the command to the game thread, received lines, clearing and closing.
#include "frames/chat_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <cstring>
#include <string>
#include <vector>

#include "core/chess_app.h"
#include "core/game_flow.h"
#include "core/net_message.h"
#include "core/network_play.h"
#include "core/player.h"
#include "core/sound_service.h"
#include "core/view_handles.h"
#include "frames/main_frame_commands.h"
#include "platform/afx/msgbox.h"
#include "platform/win/kernel.h"
#include "support/gui_start.h"

namespace {

// Keeps what the dialog asks of the sound channels.
class ChatSound : public SoundService {
  public:
    // Entries come only from PlayClip and StopChannel, in call order and in one shared list, so a
    // test can tell "stop 8" then "play 8 ..." from the reverse. The other overrides record
    // nothing.
    std::vector<std::string> log;
    void PlayClip(int channel, const char* id, LONG, DWORD) override {
        log.push_back("play " + std::to_string(channel) + " " + id);
    }
    void StopChannel(int channel) override { log.push_back("stop " + std::to_string(channel)); }
    bool IsChannelPlaying(int) const override { return false; }
    void ResetSoundState() override {}
    BOOL StartSound(HWND) override { return TRUE; }
    void StopSound() override {}
    BOOL LoadClip(int, const char*) override { return TRUE; }
    BOOL PreloadClips() override { return TRUE; }
    BOOL RestoreChannels() override { return TRUE; }
    void ReleaseChannel(int) override {}
    void PlayChannel(int, LONG, DWORD, BOOL) override {}
    void ReplayChannel(int) override {}
    void PauseChannel(int) override {}
    void FadeChannel(int, LONG) override {}
    bool IsSoundChannelEnabled(int) const override { return true; }
};

// StartGuiApp fills these three once for the suite. A library that is still null afterwards makes
// SetUp stop each test before it touches a dialog.
QApplication* qapp = nullptr;
CChessApp* app = nullptr;
HINSTANCE library = nullptr;

class ChatDialog : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        frames_test::StartGuiApp("chat_dialog_gui_test", qapp, app, library);
        // The lock has to be initialized before anything enters it, so this is done before the
        // first dialog opens.
        InitializeCriticalSection(&app->m_commandLock);
        // An auto-reset event that starts unsignalled: a wait that succeeds also consumes the
        // signal, so one send can satisfy one wait only.
        app->m_fanMailEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    }
    void SetUp() override {
        ASSERT_NE(library, nullptr) << "the staged resource library (run kestrix-data first)";
        app->m_pSound = &sound;
        std::strcpy(app->m_whiteName, "Wanda");
        std::strcpy(app->m_blackName, "Boris");
        // White is the local side and Black the network side, which is why lines sent here carry
        // "Wanda: " and received ones "Boris: ".
        SetPlayers(kTypeLocal, kTypeNetwork);
        app->m_networkGame = 1;
        // Received chat is kept outside the dialog, so it is emptied before opening; otherwise the
        // new dialog could show lines from an earlier test.
        ClearReceivedChat();
        OpenChatDialog(nullptr);
        ASSERT_NE(g_pChatDialog, nullptr);
        dialog = g_pChatDialog;
    }
    // Some tests have already destroyed the dialog, hence the check. The sound pointer is cleared
    // because the application outlives this fixture and its sound member.
    void TearDown() override {
        if (g_pChatDialog)
            g_pChatDialog->DestroyWindow();
        QApplication::processEvents();
        SetPlayers(-1, -1);
        app->m_pSound = nullptr;
    }
    // Replaces both players; a negative type leaves that side null. Pointers to the old players
    // are invalid after this call.
    static void SetPlayers(int white, int black) {
        delete app->m_pWhite;
        delete app->m_pBlack;
        app->m_pWhite = white < 0 ? nullptr : new Player(0, white);
        app->m_pBlack = black < 0 ? nullptr : new Player(1, black);
    }
    // Acts as one press of the send button. The command block and the event are cleared first, so
    // whatever is found there afterwards comes from this send. SendMessage returns after the
    // handler has run, and callers can check results at once.
    void Send(int remark, const char* text) {
        static_cast<CComboBox*>(dialog->GetDlgItem(IDC_CHAT_REMARKS))->SetCurSel(remark);
        dialog->SetDlgItemText(IDC_CHAT_LINE, text);
        std::memset(app->m_commandBlock, 0, sizeof app->m_commandBlock);
        ResetEvent(app->m_fanMailEvent);
        dialog->SendMessage(WM_COMMAND, IDC_CHAT_SEND, 0);
    }
    // Empties the message queue without blocking, then lets Qt handle its own events.
    static void Pump() {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
        QApplication::processEvents();
    }

    ChatSound sound;
    // Borrowed from g_pChatDialog; it must not be used once the window has been destroyed.
    CChatDlg* dialog = nullptr;
};

TEST_F(ChatDialog, OpensWithTheRemarksInOrderAndClosesOnlyByItsCloseBox) {
    EXPECT_EQ(dialog->GetTemplateId(), IDD_CHAT);
    EXPECT_EQ(g_hChatDialog.load(), dialog->GetSafeHwnd());
    auto* combo = static_cast<CComboBox*>(dialog->GetDlgItem(IDC_CHAT_REMARKS));
    ASSERT_NE(combo, nullptr);
    // Valid remark indexes are therefore 0 to 76, and 77 is the first one out of range.
    ASSERT_EQ(combo->GetCount(), 77);
    EXPECT_EQ(combo->GetCurSel(), 0);
    const struct {
        int index;
        const char* text;
    } rows[] = {{0, "<none>"},
                {8, "Bravo !"},
                {32, "It's your move."},
                {76, "Your pawn structure looks like swiss cheese!"}};
    for (const auto& row : rows) {
        CString text;
        combo->GetLBText(row.index, text);
        EXPECT_STREQ(LPCSTR(text), row.text);
        // The item data has to equal the position, which ties each text to the number that is sent
        // for it.
        EXPECT_EQ(combo->GetItemData(row.index), DWORD_PTR(row.index));
    }
    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);  // Escape
    EXPECT_NE(g_pChatDialog, nullptr);
    dialog->SendMessage(WM_CLOSE, 0, 0);
    EXPECT_EQ(g_pChatDialog, nullptr);
    EXPECT_EQ(g_hChatDialog.load(), nullptr);
}

TEST_F(ChatDialog, SendsARemarkAndALineToTheGameThread) {
    Send(8, "well played");
    EXPECT_EQ(dialog->Lines(),
              (std::vector<std::string>{"Wanda: <Bravo !>", "Wanda: well played"}));
    // The channel is stopped before the clip starts, and the typed line adds no sound of its own.
    EXPECT_EQ(sound.log, (std::vector<std::string>{"stop 8", "play 8 2082"}));
    EXPECT_EQ(static_cast<CComboBox*>(dialog->GetDlgItem(IDC_CHAT_REMARKS))->GetCurSel(), 0);
    CString left;
    dialog->GetDlgItemText(IDC_CHAT_LINE, left);
    EXPECT_TRUE(left.IsEmpty());
    EXPECT_EQ(app->m_commandBlock[0], kCmdChat);
    EXPECT_EQ(app->m_commentIndex, 8);
    EXPECT_STREQ(app->m_commentText, "well played");
    // A timeout of 0 only polls: the signal must already be set when the send returns.
    EXPECT_EQ(WaitForSingleObject(app->m_fanMailEvent, 0), WAIT_OBJECT_0);

    // Nothing chosen and nothing typed: the command still goes, with no line shown.
    Send(0, "");
    EXPECT_EQ(dialog->Lines().size(), 2u);
    EXPECT_EQ(app->m_commandBlock[0], kCmdChat);
    EXPECT_EQ(app->m_commentIndex, 0);
    EXPECT_STREQ(app->m_commentText, "");

    // Outside a network game the lines stay here and nothing is signalled.
    app->m_networkGame = 0;
    SetPlayers(kTypeLocal, kTypeLocal);
    Send(0, "to myself");
    // Zero is what Send left in the block. The signal of the previous send, which nobody waited
    // for, was removed by ResetEvent and cannot disturb the next check.
    EXPECT_EQ(app->m_commandBlock[0], 0);
    EXPECT_EQ(WaitForSingleObject(app->m_fanMailEvent, 0), WAIT_TIMEOUT);
    EXPECT_EQ(dialog->Lines().back(), "Wanda: to myself");
}

TEST_F(ChatDialog, ShowsReceivedLinesInOrderAndClears) {
    // Two lines arrive before the dialog gets to run: both show, in order.
    NetMessage first, second, odd;
    first.argument = 21;  // "Good luck!"
    std::strcpy(first.text, "hello");
    second.argument = 0;
    std::strcpy(second.text, "your move");
    odd.argument = 77;  // no such remark: nothing said, no remark line
    app->m_pBlack->ShowPeerChat(first);
    app->m_pBlack->ShowPeerChat(second);
    app->m_pBlack->ShowPeerChat(odd);
    Pump();
    // The first message gives two lines, remark before text; the second has remark 0 and gives its
    // text alone.
    EXPECT_EQ(dialog->Lines(), (std::vector<std::string>{"Boris: <Good luck!>", "Boris: hello",
                                                         "Boris: your move"}));
    EXPECT_EQ(sound.log, (std::vector<std::string>{"stop 8", "play 8 5696"}));
    auto* list = static_cast<CListBox*>(dialog->GetDlgItem(IDC_CHAT_LIST));
    // The newest of the three lines is selected, which is index 2.
    EXPECT_EQ(list->GetCurSel(), 2);
    EXPECT_EQ(list->GetHorizontalExtent(), dialog->m_widest);
    EXPECT_GT(dialog->m_widest, 0);
    dialog->SendMessage(WM_COMMAND, IDC_CHAT_CLEAR, 0);
    EXPECT_TRUE(dialog->Lines().empty());
    EXPECT_EQ(dialog->m_widest, 0);
    // Without a dialog a received line is dropped.
    dialog->DestroyWindow();
    app->m_pBlack->ShowPeerChat(first);
    std::string text;
    int remark;
    // The call must find nothing queued, so a dialog opened later would not show the dropped line.
    EXPECT_FALSE(TakeReceivedChat(&text, &remark));
}

}  // namespace
