/*
 * Runs dialogs whose face is composed off screen: RenderRect draws the background and then the
 * sprites into the back buffer, and BlitRect or FlushDirtyRects brings the result to the window.
 * OnCreate opens the drawing context that making a back buffer needs, so a background can be
 * applied only once the window exists. Sprite removal and scrolling mark rectangles dirty for a
 * later flush, while a new background or a matched sprite redraws everything at once. OnDestroy
 * gives up the surface, background and sprites together.
 */
#include "media/osb_dlg.h"

#include <algorithm>
#include <cstring>

#include "core/view_handles.h"
#include "media/dib.h"
#include "media/dib_palette.h"
#include "media/media_host.h"
#include "platform/afx/system_metrics.h"
#include "platform/afx/win_app.h"
#include "platform/gdi/paint_dc.h"
#include "platform/win/crt.h"
#include "platform/win/debug.h"

namespace {

constexpr char kDefaultArchive[] = "gfx.bag";
constexpr char kDefaultBackground[] = "jazzman.bmp";
constexpr char kTestSprite[] = "sprite.bmp";

// Copies `text` into a fixed field when it fits with its terminator; false (and a note to the
// debugger output) when it does not, so no name is ever cut into another.
template <std::size_t N>
bool Fits(LPCSTR text, const char* what) {
    // The terminator needs a place too: with N = 14, a name of 13 characters passes and one of 14
    // is refused.
    if (!text || std::strlen(text) >= N) {
        win::DebugPrintf("off-screen dialog: %s %s refused (longer than %d characters)", what,
                         text ? text : "(null)", int(N - 1));
        return false;
    }
    return true;
}

// The caller must have passed the text through Fits, since the length is not checked here. Zeroing
// the field first supplies the terminator and wipes the tail of a longer old name.
template <std::size_t N>
void CopyName(char (&field)[N], LPCSTR text) {
    std::memset(field, 0, N);
    std::memcpy(field, text, std::strlen(text));
}

}  // namespace

// ---- COSBDlg ---------------------------------------------------------------------------------

COSBDlg::COSBDlg(UINT templateId) : COSBDlg(templateId, nullptr) {}

COSBDlg::COSBDlg(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {
    CopyName(m_archiveName, kDefaultArchive);
    CopyName(m_backgroundName, kDefaultBackground);
}

COSBDlg::~COSBDlg() {
    // The window has to go while the surface and sprites still exist. Derived parts are already
    // destroyed by now, so a virtual handler called from here runs the version of this class, not
    // an override.
    if (m_hWnd)
        DestroyWindow();
    ReleaseAll();  // a dialog never shown may still hold what it was given
}

BOOL COSBDlg::SetImageSource(LPCSTR folder, LPCSTR archive, LPCSTR background) {
    if (!Fits<kFolderSize>(folder, "folder") || !Fits<kNameSize>(archive, "archive") ||
        !Fits<kNameSize>(background, "background"))
        return FALSE;
    CopyName(m_imageFolder, folder);
    CopyName(m_archiveName, archive);
    CopyName(m_backgroundName, background);
    return TRUE;
}

BOOL COSBDlg::SetBackgroundName(LPCSTR background) {
    if (!Fits<kNameSize>(background, "background"))
        return FALSE;
    CopyName(m_backgroundName, background);
    return TRUE;
}

int COSBDlg::LoadBackground() {
    auto* bitmap = new CDIB;
    if (!bitmap->Load(m_imageFolder, m_archiveName, m_backgroundName)) {
        delete bitmap;
        media::ShowMessage("Failed to load dialog's background.");
        return 0;
    }
    return SetBackground(bitmap);
}

// The dialog owns the bitmap even when this returns 0, so the caller must not delete it after a
// failure. Passing the present background again keeps it and just applies it anew, without its
// sprites; null drops the background and returns 0.
int COSBDlg::SetBackground(CDIB* bitmap) {
    m_sprites.DeleteAll();
    if (bitmap != m_pBackground)
        delete m_pBackground;
    m_pBackground = bitmap;
    return ApplyBackground(bitmap);
}

int COSBDlg::ApplyBackground(CDIB* bitmap) {
    if (!CreateBackBuffer(bitmap))
        return 0;
    // The palette exists only after CreateBackBuffer, which builds it from this bitmap's colours,
    // so the mapping cannot come earlier.
    bitmap->MapColorsToPalette(GetPalette());
    RenderRect(nullptr);
    BlitRect(nullptr);
    return 1;
}

int COSBDlg::CreateBackBuffer(CDIB* bitmap) {
    return m_surface.Create(bitmap);
}

void COSBDlg::AddDirtyRect(const RECT& rect) {
    m_surface.AddDirtyRect(rect);
}

OffscreenSurface::Offsets COSBDlg::BlitOffsets() const {
    return {{m_nDestX, m_nDestY}, {m_nSourceX, m_nSourceY}};
}

// The surface calls back into RenderRect for each dirty rectangle before it copies any of them to
// the window.
void COSBDlg::FlushDirtyRects() {
    m_surface.Flush(
        *this, [this](const RECT* r) { RenderRect(r); }, BlitOffsets());
}

void COSBDlg::ClearDirtyRects() {
    m_surface.ClearDirtyRects();
}

void COSBDlg::BlitRect(const RECT* rect) {
    m_surface.Blit(*this, rect, BlitOffsets());
}

void COSBDlg::RenderRect(const RECT* clip) {
    CDIB* buffer = GetBackBuffer();
    if (!m_pBackground || !buffer)
        return;
    CRect r(0, 0, m_pBackground->Width(), m_pBackground->Height());
    // The clip is cut to the picture: (300, 180)-(340, 220) on a 320 x 200 background leaves (300,
    // 180)-(320, 200), and a clip wholly outside draws nothing.
    if (clip && !r.IntersectRect(r, *clip))
        return;
    // The background goes down first and wipes what the rectangle held; the sprites then follow in
    // list order, so a later one covers an earlier one.
    m_pBackground->CopyBits(buffer, r.left, r.top, r.Width(), r.Height(), r.left, r.top, -1);
    for (POSITION pos = m_sprites.GetHeadPosition(); pos;) {
        CSprite* sprite = m_sprites.GetNextSprite(pos);
        if (m_bTransparentRender)
            sprite->Render(buffer, &r);
        else
            sprite->RenderOpaque(buffer, &r);
    }
}

// A null sprite is allowed and simply redraws everything.
void COSBDlg::MatchSpriteAndRedraw(CSprite* sprite) {
    if (sprite && GetPalette())
        sprite->MapColorsToPalette(GetPalette());
    RenderRect(nullptr);
    BlitRect(nullptr);
}

void COSBDlg::RemoveSprite(CSprite* sprite) {
    if (!sprite)
        return;
    // Off the list first, so that the coming flush no longer draws it. The rectangle is read
    // before the delete, and once flushed shows what lay beneath.
    m_sprites.Remove(sprite);
    RECT r;
    sprite->GetRect(&r);
    AddDirtyRect(r);
    delete sprite;
}

void COSBDlg::InvalidateSprite(CSprite* sprite) {
    if (!sprite)
        return;
    RECT r;
    sprite->GetRect(&r);
    AddDirtyRect(r);
}

void COSBDlg::AddTestSprite() {
    auto* sprite = new CSprite;
    const std::string folder = media::DataFolder();
    // The archive name is the dialog's own, but the folder is the data folder, not the one given
    // to SetImageSource.
    if (!sprite->Load(folder.c_str(), m_archiveName, kTestSprite)) {
        media::ShowMessage("couldn't load sprite.");
        delete sprite;
        return;
    }
    // The remainders give x from 0 to 319 and y from 0 to 199, whatever the size of the
    // background.
    sprite->SetPosition(win::rand() % 320, win::rand() % 200);
    m_sprites.Insert(sprite);
    MatchSpriteAndRedraw(sprite);
}

void COSBDlg::HideAndRaiseMain() {
    ShowWindow(SW_HIDE);
    if (CWnd* main = AfxGetMainWnd())
        main->BringWindowToTop();
}

void COSBDlg::ShowAndRaise() {
    BringWindowToTop();
    ShowWindow(SW_SHOW);
}

BOOL COSBDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    return TRUE;
}

int COSBDlg::OnCreate(CREATESTRUCT* cs) {
    if (CDialog::OnCreate(cs) == -1)
        return -1;
    m_bTransparentRender = TRUE;
    m_nDestX = m_nDestY = m_nSourceX = m_nSourceY = 0;
    // ReleaseAll must precede OpenContext, because it deletes the context too. It also drops a
    // background or sprites handed over before the window was made.
    ReleaseAll();
    m_surface.OpenContext();
    m_sprites.GetNotifier()->SetDirtyList(GetDirtyList());
    return 0;
}

// Runs from OnCreate, OnDestroy and the destructor, so it must stand being repeated; clearing the
// background pointer prevents a second delete.
void COSBDlg::ReleaseAll() {
    m_surface.Release();
    delete m_pBackground;
    m_pBackground = nullptr;
    m_sprites.DeleteAll();
}

void COSBDlg::OnDestroy() {
    CDialog::OnDestroy();
    ReleaseAll();
    m_sprites.GetNotifier()->SetDirtyList(nullptr);
    // The board takes its palette back.
    SendToView(g_hBoardView, WM_QUERYNEWPALETTE);
}

void COSBDlg::OnPaint() {
    // This DC brackets the painting, while BlitRect draws through one of its own. Nothing is
    // composed again here: the back buffer is shown as it stands, and dirty rectangles keep
    // waiting for their flush.
    CPaintDC dc(this);
    BlitRect(nullptr);
}

BOOL COSBDlg::OnQueryNewPalette() {
    // Realize returns -1 without a palette or screen image. A count of 0 changed entries is still
    // a success.
    return m_surface.Realize(*this) >= 0 ? TRUE : FALSE;
}

void COSBDlg::OnPaletteChanged(HWND changedBy) {
    // A change this window caused itself is ignored, otherwise it would answer its own
    // realisation.
    if (changedBy != m_hWnd)
        OnQueryNewPalette();
}

LRESULT COSBDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_QUERYNEWPALETTE:
            return OnQueryNewPalette();
        case WM_PALETTECHANGED:
            OnPaletteChanged(reinterpret_cast<HWND>(wParam));
            return 0;
        default:
            return CDialog::WindowProc(message, wParam, lParam);
    }
}

// ---- CPictureDlg -----------------------------------------------------------------------------

CPictureDlg::CPictureDlg(UINT templateId) : COSBDlg(templateId) {}
CPictureDlg::~CPictureDlg() = default;

// A failed load still returns 0: the window is closed by message instead of having its creation
// fail.
int CPictureDlg::OnCreate(CREATESTRUCT* cs) {
    if (COSBDlg::OnCreate(cs) == -1)
        return -1;
    if (LoadBackground())
        SizeToBackground();
    else
        SendMessage(WM_CLOSE);
    return 0;
}

BOOL CPictureDlg::OnInitDialog() {
    COSBDlg::OnInitDialog();
    // There is no back buffer after a failed load, and then no size to take.
    if (GetBackBuffer())
        SizeToBackground();
    return TRUE;
}

void CPictureDlg::SizeToBackground() {
    CDIB* buffer = GetBackBuffer();
    if (!buffer)
        return;
    const int width = buffer->Width(), height = buffer->Height();
    // A 320 x 200 buffer with frame metrics of 3 and a caption of 19 gives 326 x 225, while the
    // window itself is moved to 320 x 200.
    m_frameSize.cx = width + 2 * GetSystemMetrics(SM_CXDLGFRAME);
    m_frameSize.cy = height + 2 * GetSystemMetrics(SM_CYDLGFRAME) +
                     (m_bCaptioned ? GetSystemMetrics(SM_CYCAPTION) : 0);
    // The window manager adds the frame and caption around the client area.
    MoveWindow(0, 0, width, height, TRUE);
    Invalidate(FALSE);
}

void CPictureDlg::OnKeyDown(UINT, UINT, UINT) {
    SendMessage(WM_CLOSE);
}

void CPictureDlg::OnLButtonDown(UINT, POINT) {
    SendMessage(WM_CLOSE);
}

// ---- CScrollPictureDlg -----------------------------------------------------------------------

CScrollPictureDlg::CScrollPictureDlg(UINT templateId) : COSBDlg(templateId) {}
CScrollPictureDlg::~CScrollPictureDlg() = default;

// Works from the bar's own position, and codes not listed keep it. The result is clamped: a line
// down of 4 from 478 gives 482, cut to a range of 480. The offset must be set before the flush,
// which reads it for the blit.
void COSBDlg::ScrollSource(UINT code, UINT pos, CScrollBar* bar, int lineStep, int range,
                           const CRect& dirty) {
    bar->SetScrollRange(0, range, FALSE);
    int y = bar->GetScrollPos();
    switch (code) {
        case SB_LINEUP:
            y -= lineStep;
            break;
        case SB_LINEDOWN:
            y += lineStep;
            break;
        case SB_PAGEUP:
            y = 0;
            break;
        case SB_PAGEDOWN:
            y = range;
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            y = int(pos);
            break;
        default:
            break;
    }
    y = std::clamp(y, 0, range);
    SetSourceOffset(GetSourceX(), y);
    bar->SetScrollPos(y, TRUE);
    AddDirtyRect(dirty);
    FlushDirtyRects();
}

void CScrollPictureDlg::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
    // A null bar or another control's bar leaves the picture where it is.
    if (!bar || bar->GetDlgCtrlID() != kScrollBarId)
        return;
    ScrollSource(code, pos, bar, kLineStep, kScrollRange, CRect(0, 0, 500, 480));
}
