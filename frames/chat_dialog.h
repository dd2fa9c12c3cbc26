// The network chat dialog: a canned remark (spoken as well) or a typed line goes to the peer, and
// both sides' lines show in a list. Modeless; it deletes itself when its window is gone.
#pragma once

#include "platform/afx/dialog.h"

constexpr UINT IDD_CHAT = 295;
constexpr UINT IDC_CHAT_LINE = 1160;
constexpr UINT IDC_CHAT_LIST = 1270;
constexpr UINT IDC_CHAT_SEND = 1271;
constexpr UINT IDC_CHAT_REMARKS = 1272;
constexpr UINT IDC_CHAT_CLEAR = 1209;

// The canned remarks in index order: index 0 is the empty choice (clip -1).
struct ChatRemark {
    const char* text;
    int clip;
};
constexpr int kChatRemarkCount = 77;
const ChatRemark& ChatRemarkAt(int index);

class CChatDlg : public CDialog {
  public:
    explicit CChatDlg(CWnd* parent = nullptr);
    ~CChatDlg() override;

    BOOL Create();
    BOOL OnInitDialog() override;
    void OnOK() override { OnSend(); }
    void OnCancel() override {}  // Escape leaves the dialog open

    void OnSend();
    void OnClear();
    // One received line (0x425): wParam 1 when White's player is the local user.
    void OnChatReceived(WPARAM whiteIsLocal);
    void AddLine(const char* line);
    // The conversation's lines, for the automation.
    std::vector<std::string> Lines();

    CString m_text;  // the typed line, at most 255 characters
    CString m_selected;
    int m_widest = 0;

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommandTable(UINT id, int code, CCmdUI* cmdUI) override;
    void OnClose() override { DestroyWindow(); }
    void PostNcDestroy() override;
};

// The dialog while it exists (its window handle is g_hChatDialog), else null.
extern CChatDlg* g_pChatDialog;
