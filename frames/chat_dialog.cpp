/*
 * Runs the chat window of a network game: it shows and speaks the local player's remarks, hands
 * them to the network side, and shows what the peer sent. Outgoing chat is written into the
 * application's command block under a lock and announced with an event; incoming chat arrives as a
 * window message, after which the text and remark number are fetched. Both directions add to the
 * list through AddLine, which also keeps its horizontal scroll range. The global pointer and
 * window handle are valid from OnInitDialog until PostNcDestroy, where the object deletes itself.
 */
#include "frames/chat_dialog.h"

#include <cstdio>
#include <string>

#include "core/chess_app.h"
#include "core/game_flow.h"
#include "core/network_play.h"
#include "core/view_handles.h"
#include "platform/win/kernel.h"

CChatDlg* g_pChatDialog = nullptr;

namespace {

// Remarks share this one channel, so a new one cuts off the one still playing.
constexpr int kChatChannel = 8;

// A remark travels as its number, and a received number is looked up here, so both players'
// programs need the same order; inserting or moving an entry changes what an existing number
// means. Entry 0 must stay the one without a clip. The entry count has to match kChatRemarkCount:
// with too few entries the rest would have null texts.
const ChatRemark kRemarks[kChatRemarkCount] = {
    {"<none>", -1},
    {"A sharp fork.", 5713},
    {"Are you feeling the heat yet?", 5683},
    {"Are you going to give up or are you going to fight to the last man?", 5680},
    {"Are you ready to surrender?", 5661},
    {"Are you still awake?", 5684},
    {"Au revoir!", 5701},
    {"Bet you're wondering why you got up today.", 5689},
    {"Bravo !", 2082},
    {"C'est la guerre!", 5686},
    {"C'mon!", 5685},
    {"C'mon! You're not dead yet!", 5679},
    {"Calm down, you're doing fine.", 5693},
    {"Can't handle the heat?", 5677},
    {"Congratulations!", 2649},
    {"Do you have a grandmaster sitting beside you?", 5675},
    {"Don't give up your day job.", 5682},
    {"Excellent!", 2086},
    {"Don't be discouraged.", 5376},
    {"Don't lead with your most powerful piece.", 2856},
    {"En garde!", 5708},
    {"Good luck!", 5696},
    {"Good thinking!", 2087},
    {"Goodbye.", 5700},
    {"Hmm.. you seem to lose your way once you get out of the opening.", 5672},
    {"Hope to play you again sometime.", 5704},
    {"How many pieces can you give away in one game?", 5691},
    {"I can't see anything better than that.", 2090},
    {"I like this move very much. ", 2356},
    {"I think this is a mistake.", 2096},
    {"I'm afraid this wasn't a good move.", 2099},
    {"It's not your move.", 5905},
    {"It's your move.", 5894},
    {"Just a minute..", 5707},
    {"Like soldiers, your army should work together. ", 2388},
    {"Looks like it's time to run up the white flag.", 5662},
    {"Oh, go ahead. You only live once.", 5690},
    {"Ooh! What a move!", 5666},
    {"Perhaps you should offer a draw.", 5659},
    {"Queen time, coming up!", 5710},
    {"Quelle domage!", 5687},
    {"Relax, it's not a trap.", 5712},
    {"See you later.", 5699},
    {"Smoking!", 5669},
    {"Such a desperate manuever!", 5709},
    {"Thank you for the game.", 5664},
    {"That's far enough.", 5673},
    {"That was a clever combination!", 5706},
    {"That was a nice tactic you pulled off.", 5705},
    {"The book can only take you so far. Then you're on your own.", 5674},
    {"The marines need a few good men, and so do you.", 5692},
    {"This move greatly weakened your King's position!", 5031},
    {"This move was your downfall", 2781},
    {"Touche!", 5714},
    {"Tricky, tricky, tricky!", 5702},
    {"Try giving each move a bit more thought. ", 2442},
    {"Try slowing down.", 2443},
    {"What are you complaining about? You're winning!", 5678},
    {"What's the rush?", 5676},
    {"Well, that was a surprise!", 2446},
    {"Where did you learn to do that?", 5681},
    {"Why don't you put your books away.", 5668},
    {"Would you like to play a game?", 5658},
    {"Would you like to play again?", 5665},
    {"Yoo-hoo!", 5688},
    {"You didn't think you could pull that off, did you?", 5703},
    {"You may not be able to squirm out of this one!", 5711},
    {"You played some nice moves.", 5697},
    {"You played very well.", 5663},
    {"You should probably give up now, don't you think?", 5660},
    {"You sure do like sacrificing your pieces.", 5671},
    {"You will be checkmated in 18 moves!", 5670},
    {"You will lose the Bishop.", 2235},
    {"You're a good sport.", 5698},
    {"You're behind.", 2810},
    {"You're too good.", 5694},
    {"Your pawn structure looks like swiss cheese!", 5667},
};

// The clip is named by its number in decimal, so 5713 is played as "5713". The channel is stopped
// first so that the new clip does not have to wait for or mix with the old one.
void Speak(int clip) {
    CChessApp& app = TheApp();
    app.StopChannel(kChatChannel);
    app.PlayClip(kChatChannel, std::to_string(clip).c_str(), 0, 0);
}

}  // namespace

const ChatRemark& ChatRemarkAt(int index) {
    return kRemarks[index >= 0 && index < kChatRemarkCount ? index : 0];
}

CChatDlg::CChatDlg(CWnd* parent) : CDialog(IDD_CHAT, parent) {}

CChatDlg::~CChatDlg() = default;

BOOL CChatDlg::Create() {
    // No parent window: the platform makes the main window its owner.
    return CDialog::Create(IDD_CHAT, nullptr);
}

// Fills the remark box from the table and only then publishes the dialog through the globals, so
// other code that finds it meets a finished window.
BOOL CChatDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_CHAT_REMARKS))) {
        for (int i = 0; i < kChatRemarkCount; ++i)
            combo->SetItemData(combo->AddString(kRemarks[i].text), DWORD_PTR(i));
        combo->SetCurSel(0);
    }
    g_pChatDialog = this;
    g_hChatDialog = m_hWnd;
    // The list starts empty, so the first line sets the scroll width.
    m_widest = 0;
    return TRUE;
}

void CChatDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_CHAT_LINE, m_text);
    // Follows its DDX_Text directly, because a failed check reports on the control exchanged last.
    DDV_MaxChars(dx, m_text, 255);
}

// Sends the chosen remark and the typed line in one step; either may be missing. In the local list
// the remark comes first and the typed text second, the same order OnChatReceived uses.
void CChatDlg::OnSend() {
    CChessApp& app = TheApp();
    // Whichever side the local human plays supplies the name; OnChatReceived picks the opposite
    // one for the peer.
    const char* name = IsWhiteHuman() ? app.m_whiteName : app.m_blackName;
    auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_CHAT_REMARKS));
    int remark = combo ? combo->GetCurSel() : 0;
    // GetCurSel gives -1 when nothing is selected; that and any number beyond the table count as
    // no remark.
    if (remark < 0 || remark >= kChatRemarkCount)
        remark = 0;
    if (kRemarks[remark].clip != -1) {
        Speak(kRemarks[remark].clip);
        CString line;
        line.Format("%s: <%s>", name, kRemarks[remark].text);
        AddLine(line);
    }
    if (combo)
        combo->SetCurSel(0);
    UpdateData(TRUE);
    // Copied because m_text is emptied just below to clear the edit box, while the network part
    // still needs the words.
    const CString text = m_text;
    if (!text.IsEmpty()) {
        m_text = "";
        UpdateData(FALSE);
        CString line;
        line.Format("%s: %s", name, LPCSTR(text));
        AddLine(line);
    }
    if (IsNetworkGame()) {
        // The command and its signal go together: a text alone would let a stale command run.
        EnterCriticalSection(&app.m_commandLock);
        // Bounded by the buffer's size and always terminated, so a text that is too long is cut.
        std::snprintf(app.m_commentText, sizeof app.m_commentText, "%s", LPCSTR(text));
        // Read again under the lock, since the game may have ended after the test above. In that
        // case no command is set and no event is raised.
        const bool send = app.m_networkGame != 0;
        if (send) {
            app.m_commentIndex = remark;
            app.m_commandBlock[0] = BYTE(kCmdChat);
        }
        LeaveCriticalSection(&app.m_commandLock);
        // Signalled after the lock is released, so a thread woken by the event does not run
        // straight into a lock still held here.
        if (send && app.m_fanMailEvent)
            SetEvent(app.m_fanMailEvent);
    }
    // Puts the cursor back in the edit box so that the next line can be typed at once.
    if (CWnd* edit = GetDlgItem(IDC_CHAT_LINE))
        edit->SetFocus();
}

void CChatDlg::OnChatReceived(WPARAM whiteIsLocal) {
    CChessApp& app = TheApp();
    // When White is the local user the line came from Black, and the other way round.
    const char* name = whiteIsLocal == 1 ? app.m_blackName : app.m_whiteName;
    std::string text;
    int remark = 0;
    // The message itself carries no text; when there is nothing to fetch, the list stays as it is.
    if (!TakeReceivedChat(&text, &remark))
        return;
    // The number comes from the peer and is used directly as a table index, so it is checked
    // first. 0 means no remark; a number such as 77 is ignored, while the text that came with it
    // is still shown.
    if (remark >= 1 && remark < kChatRemarkCount) {
        Speak(kRemarks[remark].clip);
        CString line;
        line.Format("%s: <%s>", name, kRemarks[remark].text);
        AddLine(line);
    }
    if (!text.empty()) {
        CString line;
        line.Format("%s: %s", name, text.c_str());
        AddLine(line);
    }
}

void CChatDlg::AddLine(const char* line) {
    auto* list = static_cast<CListBox*>(GetDlgItem(IDC_CHAT_LIST));
    if (!list)
        return;
    list->SetCurSel(list->AddString(line));
    const int width = list->TextWidth(line);
    if (width > m_widest) {
        m_widest = width;
        list->SetHorizontalExtent(m_widest);
    }
}

void CChatDlg::OnClear() {
    if (auto* list = static_cast<CListBox*>(GetDlgItem(IDC_CHAT_LIST))) {
        list->ResetContent();
        list->SetHorizontalExtent(0);
    }
    // Has to be reset together with the extent; otherwise a later line narrower than the old
    // maximum would leave the extent at 0 and could not be scrolled.
    m_widest = 0;
}

std::vector<std::string> CChatDlg::Lines() {
    std::vector<std::string> out;
    if (auto* list = static_cast<CListBox*>(GetDlgItem(IDC_CHAT_LIST)))
        for (int i = 0; i < list->GetCount(); ++i) {
            // Each text is copied into a std::string, so the result stays valid after the list
            // changes or the dialog closes.
            CString line;
            list->GetText(i, line);
            out.emplace_back(LPCSTR(line));
        }
    return out;
}

// Received chat is dealt with entirely here. A show message only moves the focus to the edit box
// and then goes on to CDialog, which still has its own work to do with it.
LRESULT CChatDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case UM_CHAT_LINE:
            OnChatReceived(wParam);
            return 0;
        case WM_SHOWWINDOW:
            if (wParam)
                if (CWnd* edit = GetDlgItem(IDC_CHAT_LINE))
                    edit->SetFocus();
            break;
        case WM_KEYDOWN:
        case WM_KEYUP:
            return 0;  // taken: the dialog's keys do nothing
        default:
            break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CChatDlg::OnCommandTable(UINT id, int code, CCmdUI* cmdUI) {
    static const win::CommandEntry<CChatDlg> table[] = {
        win::OnCommand<CChatDlg>(IDC_CHAT_SEND, &CChatDlg::OnSend),
        win::OnCommand<CChatDlg>(IDC_CHAT_CLEAR, &CChatDlg::OnClear),
    };
    return win::DispatchCommand<CChatDlg>(this, table, id, code, cmdUI) ||
           CDialog::OnCommandTable(id, code, cmdUI);
}

// The last call the window makes on this object. The globals are cleared before the delete so that
// nobody finds a dead dialog, and no member may be used afterwards. The dialog must therefore be
// created with new.
void CChatDlg::PostNcDestroy() {
    g_pChatDialog = nullptr;
    g_hChatDialog = nullptr;
    delete this;
}
