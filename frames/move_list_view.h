// The move list: the moves of the current line as rows of a report list (move number, White's
// and Black's moves in figurines, by choice their clock readings and the comments), a toolbar
// of its own for the row layout and the columns, a one-part status line of whose turn it is,
// and an auto-step timer that walks the game on the board.
#pragma once

#include <cstdint>

#include "frames/child_frames.h"
#include "platform/afx/common_controls.h"
#include "platform/afx/rect.h"
#include "platform/afx/toolbar_ctrl.h"
#include "platform/afx/view.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/font.h"

struct MoveRecord;

// Messages of the move list (numbers private to this window).
constexpr UINT UM_MOVELIST_CLEAR = 0x40a;

// Child ids, the toolbar's picture and the commands.
constexpr UINT IDC_MOVELIST_LIST = 1000;
constexpr UINT IDC_MOVELIST_TOOLBAR = 1001;
constexpr UINT IDC_MOVELIST_STATUS = 500;
constexpr UINT IDB_MOVELIST_TOOLBAR = 295;
constexpr UINT ID_MOVELIST_TWO_PLIES = 61632;
constexpr UINT ID_MOVELIST_ONE_PLY = 61633;
constexpr UINT ID_MOVELIST_BRIEF = 61634;
constexpr UINT ID_MOVELIST_ANNOTATED = 61635;
constexpr UINT ID_MOVELIST_TIMED = 61636;
constexpr UINT ID_MOVELIST_STEP_BACK = 61637;
constexpr UINT ID_MOVELIST_STEP_FORWARD = 61638;
constexpr UINT ID_MOVELIST_AUTO_FORWARD = 61639;
constexpr UINT ID_MOVELIST_AUTO_BACKWARD = 61456;
constexpr UINT_PTR kAutoStepTimer = 1;
constexpr UINT kAutoStepMs = 200;

// The column sets (bit i = column title i).
constexpr int kColumnsBrief = 19;
constexpr int kColumnsAnnotated = 147;
constexpr int kColumnsTimed = 183;

// The list; its row mode is 1 for two plies a row and 2 for one.
class CMoveListCtrl : public CListCtrl {
    DECLARE_DYNAMIC(CMoveListCtrl)

  public:
    int m_rowMode = 1;

    // The ply a row shows (row r: r + 1; two plies a row: 2 (r + 1), at most the last ply).
    int RowPly(int row) const;

  protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  private:
    // The row under the pointer at the last mouse message, or -1.
    int RowAtMessagePos() const;
};

class CMoveListView : public CView {
    DECLARE_DYNCREATE(CMoveListView)

  public:
    static constexpr int kTitleCount = 8;
    static const char* const kTitles[kTitleCount];

    CMoveListView();
    ~CMoveListView() override;

    void OnInitialUpdate() override;
    void OnDraw(CDC*) override {}
    void OnUpdate(CView*, LPARAM, CObject*) override {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Shows the column set `mask`; 1, or 0 when a column could not be inserted (no refill then).
    int SetColumns(int mask);
    void FillList();
    // The status line for `side` to move (0 White).
    void UpdateToolbarState(int side);
    // The text of row `row`'s cell in column position `column` ("" for none), as the list asks.
    std::string CellText(int row, int column, int ply) const;

    CMoveListCtrl& List() { return m_list; }
    CToolBarCtrl& ToolBar() { return m_toolbar; }
    CMoveStatusBarCtrl& StatusLine() { return m_status; }
    int ColumnMask() const { return m_columnMask; }
    int RowCount() const { return m_rowCount; }
    COLORREF TextColor() const { return m_textColor; }
    COLORREF BackColor() const { return m_backColor; }
    BOOL TwoPliesPerRow() const { return m_twoPlies; }
    BOOL AutoForward() const { return m_autoForward; }
    BOOL AutoBackward() const { return m_autoBackward; }
    // One tick of the auto-step timer, as WM_TIMER runs it.
    void AutoStep();

  protected:
    int OnCreate(CREATESTRUCT* cs) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnCommandTable(UINT id, int code, CCmdUI* cmdUI) override;
    // The list's colours: the view's text colour over its background brush.
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind) override;

  private:
    void CreateFigurineFont();
    void InsertRow(int row, int ply);
    void AddPly(int side);
    void Refill();
    void OnTwoPlies();
    void OnOnePly();
    void OnBrief();
    void OnAnnotated();
    void OnTimed();
    void OnStepBack();
    void OnStepForward();
    void OnAutoForward();
    void OnAutoBackward();
    void StartAutoStep();
    void StopAutoStep();
    void OnFileCommand(UINT id);
    // A refusal of the annotated and timed columns while a type-1 player takes part.
    bool RefuseAnnotations() const;
    // The cells of ply p.
    std::string MoveCell(int ply, bool white) const;
    std::string TimeCell(int ply) const;
    std::string CommentOf(int ply) const;
    std::string CommentPair(int whitePly, int blackPly) const;

    CMoveListCtrl m_list;
    CToolBarCtrl m_toolbar;
    CMoveStatusBarCtrl m_status;
    std::int16_t m_rowCount = 0;
    std::int16_t m_columnShown[kTitleCount] = {};
    std::int16_t m_columnMask = 0;
    BOOL m_twoPlies = TRUE;
    BOOL m_autoForward = FALSE;
    BOOL m_autoBackward = FALSE;
    UINT_PTR m_timerId = 0;
    bool m_sized = false;     // the first size has been laid out
    bool m_stepping = false;  // an auto step waits for the game thread's answer
    COLORREF m_textColor = 0;
    COLORREF m_backColor = 0x00FF00;
    CBrush m_backBrush;
    CRect m_initialRect;
    CFont m_font;
};

// The move list while it exists, or null.
CMoveListView* TheMoveListView();

// The automation verb "movelist" (platform/afx/automation.h) of the program:
//   movelist               what the list shows: "<column mask> <rows>" then, per row, ";" and
//                          its cells joined by "|"; bytes outside printable ASCII (the
//                          figurines), '\', '|' and ';' as "\xNN"; "error" without the view
//   movelist status        the status line's text
//   movelist dblclick <r>  double-clicks row r as a person would (the comment editor opens)
void RegisterMoveListAutomation();
