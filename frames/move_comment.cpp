#include "frames/move_comment.h"

#include <cstdio>
#include <cstring>

#include "core/chess_app.h"
#include "core/game_flow.h"
#include "core/game_tree_file.h"
#include "core/game_trees.h"
#include "core/move_record.h"
#include "core/view_handles.h"
#include "platform/afx/win_app.h"
#include "platform/win/kernel.h"

BOOL CMoveCommentDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (CWnd* edit = GetDlgItem(IDC_MOVE_COMMENT_TEXT)) {
        GotoDlgCtrl(edit);
        return FALSE;  // the focus is set
    }
    return TRUE;
}

void CMoveCommentDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_MOVE_COMMENT_TEXT, m_comment);
    // A longer comment (from a game file or a peer) is shown whole, not cut by the edit's limit;
    // OK then refuses it until it is shortened, and Cancel keeps it as it was.
    const int shown = m_comment.GetLength();
    DDV_MaxChars(
        dx, m_comment,
        dx->m_bSaveAndValidate || shown <= kMoveCommentMaxChars ? kMoveCommentMaxChars : shown);
}

namespace {

// Holds the game thread and sets the comment-editing flag for its life; the thread is resumed
// only when this hold suspended it, so a game that was paused before stays paused.
class CommentEditHold {
  public:
    CommentEditHold() : app_(TheApp()), suspended_(!app_.m_gameThreadSuspended) {
        SuspendGameThread();
        suspended_ = suspended_ && app_.m_gameThreadSuspended;
        app_.m_commentEditing = 1;
    }
    ~CommentEditHold() {
        // Both views reread the line now that the edit is over.
        PostToView(g_hMoveListView, UM_MOVELIST_REFILL);
        PostToView(g_hVarListView, UM_VARLIST_REBUILD);
        app_.m_commentEditing = 0;
        if (suspended_)
            ResumeGameThread();
    }
    CommentEditHold(const CommentEditHold&) = delete;
    CommentEditHold& operator=(const CommentEditHold&) = delete;

  private:
    CChessApp& app_;
    bool suspended_;
};

// Stores the comment in the tree's pool and, in a network game, hands it to the game thread for
// the peer.
void StoreComment(MoveRecord* node, const char* edited) {
    char text[1024];
    std::snprintf(text, sizeof text, "%s", edited ? edited : "");
    text[kMoveCommentMaxChars] = '\0';
    const std::size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(TreeAlloc(length + 1));
    if (!copy)
        return;
    std::memcpy(copy, text, length + 1);
    node->SetComment(copy);
    if (!IsNetworkGame())
        return;
    CChessApp& app = TheApp();
    const int count = app.m_trees.Line().line.Count();
    for (int ply = 0; ply < count; ++ply) {
        if (GetLineNode(ply) != node)
            continue;
        EnterCriticalSection(&app.m_commandLock);
        std::snprintf(app.m_commentText, sizeof app.m_commentText, "%s", text);
        app.m_commentIndex = ply;
        app.m_commandBlock[0] = BYTE(kCmdComment);
        LeaveCriticalSection(&app.m_commandLock);
        if (app.m_fanMailEvent)
            SetEvent(app.m_fanMailEvent);  // no answer is awaited
        break;
    }
}

}  // namespace

void EditMoveComment(MoveRecord* node) {
    if (!node)
        return;
    CommentEditHold hold;
    CMoveCommentDlg dialog(AfxGetMainWnd());
    const char* current = node->GetComment();
    dialog.m_comment = current ? current : "";
    if (dialog.DoModal() == IDOK)
        StoreComment(node, LPCSTR(dialog.m_comment));
}

void SetMoveComment(MoveRecord* node, const char* text) {
    if (!node || !text)
        return;
    CommentEditHold hold;
    StoreComment(node, text);
}
