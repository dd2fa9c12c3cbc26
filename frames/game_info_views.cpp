/*
 * Implements two views: one composes a picture and its sprites into an off-screen buffer, the
 * other plots a bar for each ply of the current line directly on the window. In the graph,
 * MakeTestValues fills the bars, and the buttons and scroll bars change the world bounds, scales
 * or sign before calling Redraw. Redraw builds a new plot each time and keeps it, because a click
 * needs its mapping to turn a pixel back into a ply. That ply's node then goes to the board view.
 */
#include "frames/game_info_views.h"

#include <cmath>

#include "core/chess_app.h"
#include "core/game_trees.h"
#include "core/view_handles.h"
#include "media/charts.h"
#include "media/dib.h"
#include "media/dib_palette.h"
#include "media/media_host.h"
#include "platform/afx/client_dc.h"
#include "platform/afx/controls.h"
#include "platform/afx/cstring.h"
#include "platform/afx/frame_wnd.h"
#include "platform/gdi/brush.h"
#include "platform/win/crt.h"
#include "resources/string_ids.h"

IMPLEMENT_DYNCREATE(CGameInfoView, COSBView)
IMPLEMENT_DYNCREATE(CGameGraphView, COSBView)

std::atomic<HWND> g_hGameInfoView{nullptr};
std::atomic<HWND> g_hGameGraphView{nullptr};

namespace {

void SetTextFromString(CWnd* window, UINT id) {
    CString text;
    text.LoadString(id);
    window->SetWindowText(text);
}

}  // namespace

// ---- CGameInfoView -----------------------------------------------------------------------------

CGameInfoView::CGameInfoView() {
    TheApp().SetViewOpen(kViewGameInfo);
}

CGameInfoView::~CGameInfoView() {
    delete m_pBackground;
    m_pBackground = nullptr;
    g_hGameInfoView = nullptr;
}

void CGameInfoView::OnInitialUpdate() {
    g_hGameInfoView = m_hWnd;
    SetTextFromString(this, kTextGameInfoTitle);
    m_sprites.GetNotifier()->SetDirtyList(GetDirtyList());
    COSBView::OnInitialUpdate();
}

void CGameInfoView::OnSize(UINT type, int cx, int cy) {
    COSBView::OnSize(type, cx, cy);
    if (!m_firstSize)
        return;
    // Cleared before the frame moves, since MoveWindow can size this view again and re-enter here.
    m_firstSize = 0;
    if (CFrameWnd* frame = GetParentFrame())
        frame->MoveWindow(0, 0, 200, 200);
}

void CGameInfoView::OnDestroy() {
    COSBView::OnDestroy();
    g_hGameInfoView = nullptr;
}

void CGameInfoView::RenderRect(const RECT* rect) {
    CDIB* buffer = GetBackBuffer();
    if (!buffer || !m_pBackground)
        return;
    CRect r;
    m_pBackground->GetRect(&r);
    // With nothing in common between picture and rectangle there is nothing to draw; otherwise r
    // shrinks to the shared part, which is also handed to the sprites.
    if (rect && !r.IntersectRect(r, *rect))
        return;
    m_pBackground->CopyBits(buffer, r.left, r.top, r.Width(), r.Height(), r.left, r.top, -1);
    for (POSITION pos = m_sprites.GetHeadPosition(); pos;)
        m_sprites.GetNextSprite(pos)->Render(buffer, &r);
}

int CGameInfoView::SetBackground(CDIB* background) {
    if (!background)
        return 0;
    // Passing the current picture again must not delete it. The view owns the new one from the
    // next assignment on, even when the back buffer fails and 0 is returned.
    if (background != m_pBackground)
        delete m_pBackground;
    m_pBackground = background;
    if (!CreateBackBuffer(m_pBackground))
        return 0;
    m_pBackground->MapColorsToPalette(GetPalette());
    OnUpdate(nullptr, 0, nullptr);
    return 1;
}

int CGameInfoView::LoadBackground(LPCSTR member) {
    auto* picture = new CDIB;
    // A picture that was not loaded is still ours to delete, and the old background stays. After a
    // successful load SetBackground owns it, so a 0 from there needs no delete here.
    if (!member || !picture->Load(media::DataFolder().c_str(), "gfx.bag", member)) {
        delete picture;
        return 0;
    }
    return SetBackground(picture);
}

// ---- CGameGraphView ----------------------------------------------------------------------------

namespace {

struct ButtonPlace {
    RECT rect;
    const char* text;
};
// Buttons 129 to 135 in order.
constexpr ButtonPlace kButtons[CGameGraphView::kButtonCount] = {
    {{380, 50, 430, 100}, "V1"}, {{380, 120, 430, 170}, "V2"}, {{380, 190, 430, 240}, "V3"},
    {{50, 280, 100, 330}, "H1"}, {{120, 280, 170, 330}, "H2"}, {{190, 280, 240, 330}, "H3"},
    {{0, 0, 50, 50}, "*"},
};
constexpr float kVerticalScales[] = {1.0f, 5.0f, 25.0f};
constexpr float kHorizontalScales[] = {1.0f, 2.0f, 3.0f};

// The window colour the graph area is erased to.
constexpr COLORREF kEraseColor = 0xFFFFFF;

}  // namespace

CGameGraphView::CGameGraphView() {
    TheApp().SetViewOpen(kViewGameGraph);
}

CGameGraphView::~CGameGraphView() {
    delete m_pChart;
    delete m_pHScroll;
    delete m_pVScroll;
    for (CButton*& button : m_buttons) {
        delete button;
        button = nullptr;
    }
    delete m_pBackground;
    g_hGameGraphView = nullptr;
}

void CGameGraphView::OnInitialUpdate() {
    if (CFrameWnd* frame = GetParentFrame())
        frame->MoveWindow(0, 0, 400, 300);
    g_hGameGraphView = m_hWnd;
    SetTextFromString(this, kTextGameGraphTitle);
    m_sprites.GetNotifier()->SetDirtyList(GetDirtyList());
    MakeTestValues();
    m_x0 = 0.0f;
    m_x1 = 10.0f;
    m_y0 = -3.0f;
    m_y1 = 3.0f;
    m_hScale = 1.0f;
    m_vScale = 1.0f;
    m_sign = -1;
    CreateControls();
    COSBView::OnInitialUpdate();
}

void CGameGraphView::CreateControls() {
    m_pHScroll = new CScrollBar;
    m_pHScroll->Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, RECT{50, 250, 350, 265}, this, kHScrollId);
    m_pHScroll->SetScrollRange(0, 100);
    m_pVScroll = new CScrollBar;
    m_pVScroll->Create(WS_CHILD | WS_VISIBLE | SBS_VERT, RECT{350, 50, 365, 250}, this, kVScrollId);
    m_pVScroll->SetScrollRange(0, 100);
    for (int i = 0; i < kButtonCount; ++i) {
        m_buttons[i] = new CButton;
        m_buttons[i]->Create(kButtons[i].text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                             kButtons[i].rect, this, kFirstButtonId + i);
    }
}

void CGameGraphView::OnDestroy() {
    COSBView::OnDestroy();
    g_hGameGraphView = nullptr;
}

// Example: an odd first number, then 42 and 7, gives -42 + 0.7 + 1.0 = -40.3. Values run from -98
// to 109.9. An empty line leaves no entries, so Redraw draws no bars.
void CGameGraphView::MakeTestValues() {
    const int lineCount = TheApp().m_trees.Line().line.Count();
    m_count = lineCount > 0 ? lineCount : 0;
    m_values.assign(std::size_t(m_count), 0.0f);
    for (int ply = 1; ply < m_count; ++ply) {
        // Three calls in a fixed order: operands of one expression are not sequenced.
        const int sign = win::rand() % 2 ? -1 : 1;
        const int whole = win::rand() % 100;
        const int tenths = win::rand() % 100;
        m_values[std::size_t(ply)] = float(whole * sign + tenths * 0.1 + 1.0);
    }
}

void CGameGraphView::Redraw() {
    InvalidateRect(&kGraphArea, TRUE);
    CClientDC dc(this);
    CBrush erase(kEraseColor);
    dc.FillRect(&kGraphArea, &erase);

    delete m_pChart;
    m_pChart = new WorldPlot;
    m_pChart->SetViewport(kViewport.left, kViewport.top, kViewport.right, kViewport.bottom);
    // The sign flips both vertical bounds. At the start -3 and 3 become 3 and -3; with V2 and the
    // same sign they become 15 and -15. The stored bounds stay unscaled, so a change of scale
    // loses nothing.
    const float ySign = float(m_sign) * m_vScale;
    m_pChart->SetWorld(m_x0 * m_hScale, m_y0 * ySign, m_x1 * m_hScale, m_y1 * ySign);
    m_pChart->UpdateScale();
    m_pChart->SetDC(&dc);
    // Values can reach far past the bounds, up to 109.9 against 3 at V1, and unclipped bars would
    // run over the controls.
    dc.IntersectClipRect(kViewport.left - 1, kViewport.top - 1, kViewport.right + 1,
                         kViewport.bottom + 1);

    for (int i = 1; i < m_count; ++i) {
        const float x = float(i), value = m_values[std::size_t(i)];
        m_pChart->MoveTo(x, 0.0f);
        m_pChart->LineTo(x, value);
        m_pChart->LineTo(x + 1.0f, value);
        m_pChart->LineTo(x + 1.0f, 0.0f);
        // Negative values point up on the screen unless the sign turns the world upright.
        const bool up = m_sign == -1 ? value > 0.0f : value < 0.0f;
        // OnLButtonDown finds bars by these exact colours, so a change here must keep the two in
        // step.
        const COLORREF color = up ? kUpBarColor : kDownBarColor;
        // The box is filled from its top corner on the screen, whichever way the world runs.
        if (m_pChart->WorldToPixelY(value) < m_pChart->WorldToPixelY(0.0f))
            m_pChart->FillBox(x, value, x + 1.0f, 0.0f, color);
        else
            m_pChart->FillBox(x, 0.0f, x + 1.0f, value, color);
    }
    m_pChart->DrawFrame();
    m_pChart->DrawAxes();
    // The chart outlives this call but dc does not, so the chart must let go of it.
    m_pChart->SetDC(nullptr);
}

BOOL CGameGraphView::OnCommandTable(UINT id, int code, CCmdUI* cmdUI) {
    static const win::CommandEntry<CGameGraphView> table[] = {
        win::OnCommandRange<CGameGraphView>(kFirstButtonId, kLastButtonId,
                                            &CGameGraphView::OnButton),
    };
    return win::DispatchCommand<CGameGraphView>(this, table, id, code, cmdUI) ||
           COSBView::OnCommandTable(id, code, cmdUI);
}

// The index follows kButtons: id 133 gives 4, so H2 sets the horizontal scale to
// kHorizontalScales[1] = 2. The last button turns the graph over.
void CGameGraphView::OnButton(UINT id) {
    const int i = int(id - kFirstButtonId);
    if (i < 3)
        m_vScale = kVerticalScales[i];
    else if (i < 6)
        m_hScale = kHorizontalScales[i - 3];
    else
        m_sign = -m_sign;
    Redraw();
}

bool CGameGraphView::Scroll(CScrollBar* bar, UINT code, UINT pos, float line, float* low,
                            float* high) {
    int thumb = 0;
    float delta = 0.0f;
    switch (code) {
        case SB_LINEUP:
            thumb = -1;
            delta = -line;
            break;
        case SB_LINEDOWN:
            thumb = 1;
            delta = line;
            break;
        case SB_PAGEUP:
            thumb = -5;
            delta = -5.0f * line;
            break;
        case SB_PAGEDOWN:
            thumb = 5;
            delta = 5.0f * line;
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            // Returning false here spares the caller a redraw, as the bounds have not changed.
            bar->SetScrollPos(int(pos));
            return false;
        default:
            return false;
    }
    bar->SetScrollPos(bar->GetScrollPos() + thumb);
    *low += delta;
    *high += delta;
    return true;
}

void CGameGraphView::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
    if (bar && bar == m_pHScroll && Scroll(bar, code, pos, 1.0f, &m_x0, &m_x1))
        Redraw();
}

void CGameGraphView::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
    if (bar && bar == m_pVScroll && Scroll(bar, code, pos, 0.25f, &m_y0, &m_y1))
        Redraw();
}

void CGameGraphView::OnChar(UINT ch, UINT, UINT) {
    if (ch != 'e')
        return;
    // The line is counted afresh, so plies added since the last count get their bars here.
    MakeTestValues();
    Redraw();
}

void CGameGraphView::OnLButtonDown(UINT, POINT point) {
    if (!m_pChart)
        return;
    COLORREF color;
    {
        CClientDC dc(this);
        // Outside the clipping region GetPixel gives CLR_INVALID, which matches neither bar
        // colour.
        color = dc.GetPixel(point.x, point.y);
    }
    if (color != kUpBarColor && color != kDownBarColor)
        return;
    // The bar of ply n spans n to n + 1, so a click at 7.4 means ply 7.
    const int ply = int(std::trunc(m_pChart->PixelToWorldX(point.x)));
    const int lineCount = TheApp().m_trees.Line().line.Count();
    // The line may have become shorter since the chart was drawn, and ply 0 has no bar.
    if (ply < 1 || ply > lineCount - 1)
        return;
    SendToView(g_hBoardView, UM_SHOW_POSITION, 0, LPARAM(GetLineNode(ply)));
}
