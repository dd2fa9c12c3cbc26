#include "frames/move_comment.h"

#include <cstdio>
#include <cstring>

#include "core/chess_app.h"
#include "core/game_flow.h"
#include "core/game_tree_file.h"
#include "core/move_record.h"
#include "core/view_handles.h"
#include "platform/afx/cstring.h"
#include "platform/afx/dialog.h"

namespace {

constexpr UINT kCommentDialog = 280;
constexpr int kCommentEdit = 1160;
constexpr int kCommentMaxChars = 255;

class CommentDialog : public CDialog {
  public:
    explicit CommentDialog(const char* text) : CDialog(kCommentDialog), m_text(text ? text : "") {}
    CString m_text;

  protected:
    void DoDataExchange(CDataExchange* dx) override {
        CDialog::DoDataExchange(dx);
        DDX_Text(dx, kCommentEdit, m_text);
        DDV_MaxChars(dx, m_text, kCommentMaxChars);
    }
};

}  // namespace

void EditMoveComment(MoveRecord* node) {
    if (!node)
        return;
    CChessApp& app = TheApp();
    SuspendGameThread();
    app.m_commentEditing = 1;
    CommentDialog dialog(node->GetComment());
    if (dialog.DoModal() == IDOK) {
        char text[1024];
        std::snprintf(text, sizeof text, "%s", static_cast<const char*>(dialog.m_text));
        const std::size_t length = std::strlen(text);
        if (auto* block = static_cast<char*>(TreeAlloc(length + 1))) {
            std::memcpy(block, text, length + 1);
            node->SetComment(block);
        }
    }
    PostToView(g_hMoveListView, UM_MOVELIST_REFILL);
    PostToView(g_hVarListView, UM_VARLIST_REBUILD);
    app.m_commentEditing = 0;
    ResumeGameThread();
}
