/*
 * Works out where each captured piece is drawn and keeps the view in step with the shared capture
 * stacks. Messages to CCapturesView rebuild, push or pop those stacks, copy their counts and
 * invalidate the window; the paint then turns the stacks into CapturedPlace entries and copies one
 * picture cell for each. The automation command uses the same place calculation, so it reports the
 * positions that painting uses. The display style is one variable for the whole program, and the
 * view handle must be set before the automation command answers with anything but "error".
 */
#include "frames/captures_view.h"

#include <QImage>
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

#include "board/board_view.h"
#include "core/capture_log.h"
#include "core/chess_app.h"
#include "core/view_handles.h"
#include "core/window_handles.h"
#include "frames/child_frames.h"
#include "frames/main_frame.h"
#include "frames/view_broadcast.h"
#include "platform/afx/automation.h"
#include "platform/afx/cstring.h"
#include "platform/afx/menu.h"
#include "platform/afx/resource.h"
#include "platform/afx/win_app.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/paint_dc.h"
#include "resources/string_ids.h"

IMPLEMENT_DYNCREATE(CCapturesView, CView)

namespace {

// Kept outside the view, so a view that is closed and opened again shows the last chosen style. It
// only holds 0 or 1, and the menu update handlers compare against exactly those values.
int g_displayStyle = 1;

// The picture column of each kind (PieceKind order: pawn, rook, bishop, queen, king, knight)
// and the x where its run starts in the view (queens and kings have no run: all at 0).
constexpr int kPictureColumn[6] = {136, 68, 34, 0, 0, 102};
constexpr int kRunStart[6] = {0, 102, 34, 0, 0, 170};

// The paint's per-side slot counters, by PieceKind.
struct Runs {
    // One Runs object serves one side during one pass; starting a new pass needs fresh zeroed
    // counters, or the runs would begin further right.
    int drawn[6] = {};
};

// Each call takes the next slot in the run of its kind, so the order of calls decides the order on
// screen. White uses the lines at y 0 and 34 (pawns), Black those at 102 and 136 (pawns). For
// example, Black's second knight has drawn[5] == 1 and lands at x 170 + 34 = 204, y 102, with its
// picture taken from (102, 0).
CapturedPlace PlaceOf(int code, bool white, Runs& runs) {
    const int kind = IndexFromPiece(code);
    const bool pawn = kind == kPawnKind;
    CapturedPlace place;
    place.code = code;
    place.y = (white ? 0 : 3 * kCaptureCell) + (pawn ? kCaptureCell : 0);
    place.x = kRunStart[kind];
    // Queens and kings stay at x 0 however many there are, so a second queen is drawn over the
    // first.
    if (kind != kQueenKind && kind != kKingKind)
        place.x += kCaptureCell * runs.drawn[kind];
    ++runs.drawn[kind];
    place.sourceX = kPictureColumn[kind];
    place.sourceY = white ? kCaptureCell : 0;
    return place;
}

}  // namespace

int CapturesDisplayStyle() {
    return g_displayStyle;
}

// Any nonzero style becomes 1. Nothing is repainted here, unlike in the menu handlers, which also
// invalidate the view.
void SetCapturesDisplayStyle(int style) {
    g_displayStyle = style ? 1 : 0;
}

void CapturesNewGameHook() {}

// Reads the stacks as they stand and changes nothing in them. Separate counters for White and
// Black let both sides start their runs at the same x.
std::vector<CapturedPlace> CapturedPiecePlaces(int style) {
    const CaptureStack& white = CapturedStack(0);
    const CaptureStack& black = CapturedStack(1);
    std::vector<CapturedPlace> places;
    Runs whiteRuns, blackRuns;
    if (style) {
        for (int i = 0; i < white.count; ++i)
            places.push_back(PlaceOf(white.codes[i], true, whiteRuns));
        for (int i = 0; i < black.count; ++i)
            places.push_back(PlaceOf(black.codes[i], false, blackRuns));
        return places;
    }
    // Only the side that lost more of a kind shows it, as many as the difference.
    int shown[2][kCaptureKindCount] = {};
    // The kinds counters hold the full losses, and the first pieces in stack order are the ones
    // kept. If White lost three pawns and Black one, White's limit is 3 - 1 = 2, so two white
    // pawns show; Black's limit is 1 - 3 = -2, so none of its pawns do.
    for (int i = 0; i < white.count; ++i) {
        // This index belongs to the stacks' kinds array and to shown; PlaceOf derives its own
        // index from the piece code for the picture tables, so the two should not be mixed.
        const int k = CaptureKindIndexOf(white.codes[i]);
        if (shown[0][k] < white.kinds[k] - black.kinds[k]) {
            ++shown[0][k];
            places.push_back(PlaceOf(white.codes[i], true, whiteRuns));
        }
    }
    for (int i = 0; i < black.count; ++i) {
        const int k = CaptureKindIndexOf(black.codes[i]);
        if (shown[1][k] < black.kinds[k] - white.kinds[k]) {
            ++shown[1][k];
            places.push_back(PlaceOf(black.codes[i], false, blackRuns));
        }
    }
    return places;
}

void PaintCapturedPieces(CDC* dc, CDC* pictures, int style) {
    if (CapturedStack(0).count == 0 && CapturedStack(1).count == 0) {
        dc->PatBlt(0, 0, kCapturesBlankWidth, kCapturesBlankHeight, WHITENESS);
        return;
    }
    for (const CapturedPlace& p : CapturedPiecePlaces(style))
        dc->BitBlt(p.x, p.y, kCaptureCell, kCaptureCell, pictures, p.sourceX, p.sourceY, SRCCOPY);
}

namespace {

// "captures": what the view draws: "style <1|0>" then, for each picture, ";<code> <x> <y>"
// (its place in the view); "error" while there is no view.
std::string CapturesAutomation(const std::string&) {
    // The handle is set in OnInitialUpdate and cleared in the destructor, so it tells whether a
    // view exists.
    if (!g_hCapturesView.load())
        return "error";
    std::string out = "style " + std::to_string(g_displayStyle);
    for (const CapturedPlace& p : CapturedPiecePlaces(g_displayStyle))
        out += ";" + std::to_string(p.code) + " " + std::to_string(p.x) + " " + std::to_string(p.y);
    return out;
}

}  // namespace

void RegisterCapturesAutomation() {
    win::RegisterAutomationCommand("captures", CapturesAutomation);
}

// ---- CCapturesView -----------------------------------------------------------------------------

CCapturesView::~CCapturesView() {
    TheApp().ClearViewOpen(kViewCaptures);
    // Cleared so that the automation command goes back to answering "error".
    g_hCapturesView = nullptr;
}

void CCapturesView::OnInitialUpdate() {
    // Published before the first Rebuild, so the view can already be found by its handle while the
    // rest of the setup runs.
    g_hCapturesView = m_hWnd;
    CString title;
    title.LoadString(kTextCapturesTitle);
    SetWindowText(title);
    TheApp().SetViewOpen(kViewCaptures);
    Rebuild();
    CView::OnInitialUpdate();
}

// Makes the stacks anew from the capture log instead of adjusting them, which suits changes larger
// than one capture. Single captures and take-backs go through the push and pop cases of
// WindowProc.
void CCapturesView::Rebuild() {
    RebuildCaptureStacks();
    m_whiteCount = CapturedStack(0).count;
    m_blackCount = CapturedStack(1).count;
    Invalidate(FALSE);
}

LRESULT CCapturesView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages common to the game views are answered first; the switch sees only what that call
    // declines.
    if (LRESULT answer = 0; AnswerGameViewMessage(*this, message, kViewCaptures, &answer))
        return answer;
    switch (message) {
        case UM_CAPTURES_REBUILD:
        case UM_CAPTURES_RECOUNT:
            Rebuild();
            return 0;
        case UM_CAPTURES_TAKE_BACK:
            PopCapturedFromStack();
            m_whiteCount = CapturedStack(0).count;
            m_blackCount = CapturedStack(1).count;
            Invalidate(FALSE);
            return 0;
        case UM_CAPTURES_ADD:
            // wParam carries the piece code that goes onto the stack.
            PushCapturedOnStack(int(wParam));
            m_whiteCount = CapturedStack(0).count;
            m_blackCount = CapturedStack(1).count;
            Invalidate(FALSE);
            return 0;
        default:
            return CView::WindowProc(message, wParam, lParam);
    }
}

void CCapturesView::OnPaint() {
    // Constructed ahead of the early returns, so that a paint with nothing to draw still begins
    // and ends properly and the update region is validated.
    CPaintDC dc(this);
    CFrameWnd* frame = GetParentFrame();
    if (frame && frame->GetWidget() && frame->GetWidget()->isMinimized())
        return;
    const std::string path = win::ResourcePath("bitmaps", IDB_CAPTURED_PIECES, ".png");
    CBitmap pictures;
    if (path.empty() || !pictures.CreateFromImage(QImage(QString::fromStdString(path))))
        return;
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    // The bitmap that was selected before is kept and put back at the end, because a bitmap should
    // not be destroyed while a device context still has it selected.
    CBitmap* before = memory.SelectObject(&pictures);
    PaintCapturedPieces(&dc, &memory, g_displayStyle);
    memory.SelectObject(before);
}

// The first size message serves as the moment to set up the frame; each later one asks the board
// view to repaint.
void CCapturesView::OnSize(UINT type, int cx, int cy) {
    CView::OnSize(type, cx, cy);
    if (!m_firstSize) {
        PostToView(g_hBoardView, WM_PAINT);
        return;
    }
    // Cleared before the frame is placed, since placing it can size this view again and would
    // otherwise run the setup a second time.
    m_firstSize = 0;
    auto* frame = dynamic_cast<CChildFrame*>(GetParentFrame());
    if (!frame)
        return;
    // The limits come before the saved placement, so they already apply to it. Minimum and maximum
    // height are both 200, which leaves only the width free, from 10 to 300.
    frame->SetMinTrackSize(10, 200);
    frame->SetMaxTrackSize(300, 200);
    PlaceFrameFromRecord(frame, TheApp().m_settings.windows[core::kRecordCaptures]);
}

void CCapturesView::OnRButtonDown(UINT, POINT point) {
    CMenu menu;
    // Each style has its own menu resource, and the entry checked below is the one for the current
    // style.
    if (!menu.LoadMenu(g_displayStyle ? IDR_CAPTURES_MENU_ALL : IDR_CAPTURES_MENU_DIFFERENCE))
        return;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return;
    popup->CheckMenuItem(g_displayStyle ? ID_CAPTURES_SHOW_ALL : ID_CAPTURES_SHOW_DIFFERENCE,
                         MF_CHECKED);
    // The click arrives in client coordinates, while TrackPopupMenu expects screen coordinates.
    POINT screen = point;
    ClientToScreen(&screen);
    popup->TrackPopupMenu(TPM_RIGHTBUTTON, screen.x, screen.y, this);
}

// Stores the frame's placement in the same record that OnSize reads, while the frame window still
// exists.
void CCapturesView::OnDestroy() {
    if (CFrameWnd* frame = GetParentFrame())
        core::GetWindowRecord(frame, &TheApp().m_settings.windows[core::kRecordCaptures]);
    CView::OnDestroy();
}

void CCapturesView::OnShowAll() {
    g_displayStyle = 1;
    Invalidate(FALSE);
}

void CCapturesView::OnShowDifference() {
    g_displayStyle = 0;
    Invalidate(FALSE);
}

void CCapturesView::OnUpdateShowAll(CCmdUI* cmdUI) {
    cmdUI->SetCheck(g_displayStyle == 1);
}

void CCapturesView::OnUpdateShowDifference(CCmdUI* cmdUI) {
    cmdUI->SetCheck(g_displayStyle == 0);
}

void CCapturesView::OnFileCommand(UINT id) {
    RunGameFileCommand(id);
}

// Tries this view's table first and passes what it does not take to CView. The file commands are
// listed as two ranges, so ids between ID_FILE_OPEN and ID_FILE_SAVE are left to the base class.
BOOL CCapturesView::OnCommandTable(UINT id, int code, CCmdUI* cmdUI) {
    static const win::CommandEntry<CCapturesView> table[] = {
        win::OnCommand<CCapturesView>(ID_CAPTURES_SHOW_ALL, &CCapturesView::OnShowAll),
        win::OnCommand<CCapturesView>(ID_CAPTURES_SHOW_DIFFERENCE,
                                      &CCapturesView::OnShowDifference),
        win::OnUpdate<CCapturesView>(ID_CAPTURES_SHOW_ALL, &CCapturesView::OnUpdateShowAll),
        win::OnUpdate<CCapturesView>(ID_CAPTURES_SHOW_DIFFERENCE,
                                     &CCapturesView::OnUpdateShowDifference),
        win::OnCommandRange<CCapturesView>(ID_FILE_NEW, ID_FILE_OPEN,
                                           &CCapturesView::OnFileCommand),
        win::OnCommandRange<CCapturesView>(ID_FILE_SAVE, ID_FILE_SAVE_AS,
                                           &CCapturesView::OnFileCommand),
    };
    return win::DispatchCommand<CCapturesView>(this, table, id, code, cmdUI) ||
           CView::OnCommandTable(id, code, cmdUI);
}
