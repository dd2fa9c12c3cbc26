// The captures view: the pieces each side has lost, drawn from the capture log as small
// pictures, White's losses above and Black's below, either every captured piece or only the
// material difference between the sides.
#pragma once

#include <vector>

#include "platform/afx/view.h"

class CDC;

// Its messages (UM_CAPTURES_REBUILD, UM_CAPTURES_TAKE_BACK, UM_CAPTURES_RECOUNT,
// UM_CAPTURES_ADD) are those the core and the board view send; each returns 0.

// Commands and resources.
constexpr UINT ID_CAPTURES_SHOW_ALL = 32894;
constexpr UINT ID_CAPTURES_SHOW_DIFFERENCE = 32895;
constexpr UINT IDB_CAPTURED_PIECES = 294;
constexpr UINT IDR_CAPTURES_MENU_ALL = 299;
constexpr UINT IDR_CAPTURES_MENU_DIFFERENCE = 300;

// Cells of the pictures and of the view.
constexpr int kCaptureCell = 34;
constexpr int kCapturesBlankWidth = 272;
constexpr int kCapturesBlankHeight = 170;

// The display style: 1 every captured piece, 0 only the difference between the sides.
int CapturesDisplayStyle();
void SetCapturesDisplayStyle(int style);

// Where a captured piece is drawn: its code, its place in the view and its picture's cell.
struct CapturedPlace {
    int code = 0;
    int x = 0;
    int y = 0;
    int sourceX = 0;
    int sourceY = 0;
};
// The pictures the view draws in `style`, in drawing order: White's stack, then Black's; along
// a line each kind has its run (queens and kings all at 0, bishops from 34, rooks from 102,
// knights from 170, pawns from 0 on the pawns' line).
std::vector<CapturedPlace> CapturedPiecePlaces(int style);

// Draws the captured-piece stacks onto `dc` in `style`, taking each picture from `pictures`
// (cells of 34 x 34: Black's row at y 0, White's at y 34; queen 0, bishop 34, rook 68,
// knight 102, pawn 136). With both stacks empty a 272 x 170 area is made white.
void PaintCapturedPieces(CDC* dc, CDC* pictures, int style);

// Adds the automation command "captures" (what the view draws).
void RegisterCapturesAutomation();

// Installed as the game flow's new-game hook of the captures; it has nothing to do.
void CapturesNewGameHook();

class CCapturesView : public CView {
    DECLARE_DYNCREATE(CCapturesView)

  public:
    CCapturesView() = default;
    ~CCapturesView() override;

    void OnInitialUpdate() override;
    void OnDraw(CDC*) override {}

  protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommandTable(UINT id, int code, CCmdUI* cmdUI) override;
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnRButtonDown(UINT flags, POINT point) override;
    void OnLButtonDown(UINT, POINT) override {}
    void OnDestroy() override;

  private:
    void Rebuild();
    void OnShowAll();
    void OnShowDifference();
    void OnUpdateShowAll(CCmdUI* cmdUI);
    void OnUpdateShowDifference(CCmdUI* cmdUI);
    void OnFileCommand(UINT id);

    int m_whiteCount = 0;
    int m_blackCount = 0;
    int m_firstSize = 1;
};
