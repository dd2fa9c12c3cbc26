// The comment editor of a move, shared by the move list and the variation tree: a modal dialog
// on the node's comment, which on OK becomes the node's comment in the game tree's pool (and
// goes to the peer in a network game), after which both views refresh.
#pragma once

#include "platform/afx/cstring.h"
#include "platform/afx/dialog.h"

struct MoveRecord;

constexpr UINT IDD_MOVE_COMMENT = 280;
constexpr UINT IDC_MOVE_COMMENT_TEXT = 1160;
constexpr int kMoveCommentMaxChars = 255;

// Template 280: one edit (1160) of at most 255 characters, which takes the focus.
class CMoveCommentDlg : public CDialog {
  public:
    explicit CMoveCommentDlg(CWnd* parent = nullptr) : CDialog(IDD_MOVE_COMMENT, parent) {}

    BOOL OnInitDialog() override;

    CString m_comment;

  protected:
    void DoDataExchange(CDataExchange* dx) override;
};

// Edits `node`'s comment (null is ignored) with the game thread held for the time of the dialog
// and the comment-editing flag set, so the views read nothing meanwhile. On OK the text becomes
// the node's comment; the move list and the variation tree refresh in every case.
void EditMoveComment(MoveRecord* node);

// The same steps without the dialog: `text` becomes `node`'s comment as if typed and confirmed
// (what an edit of the list's label does). Texts past 255 characters are cut.
void SetMoveComment(MoveRecord* node, const char* text);
