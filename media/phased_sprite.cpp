/*
 * Treats one bitmap as a grid and draws, measures and hit-tests just the current cell. A load
 * resets the grid to one cell, so rows and columns are set afterwards, and only then is a cell
 * chosen. SetRow and SetColumn tell the notifier about a change, and the screen follows when the
 * owner flushes. The button and the turning board add no drawing of their own: they turn their
 * state into a row number.
 */
#include "media/phased_sprite.h"

#include <algorithm>
#include <cstring>

#include "core/chess_app.h"
#include "media/osb_dlg.h"

IMPLEMENT_SERIAL(CPhasedSprite, CSprite, 0)
IMPLEMENT_SERIAL(CButtonSprite, CPhasedSprite, 0)
IMPLEMENT_SERIAL(CRotBoardSprite, CPhasedSprite, 0)

// ---- CPhasedSprite ---------------------------------------------------------------------------

CPhasedSprite::CPhasedSprite() {
    m_cellWidth = Width();
    m_cellHeight = Height();
}

CPhasedSprite::~CPhasedSprite() = default;

void CPhasedSprite::Reset() {
    // Width and Height measure the whole bitmap, unlike GetWidth and GetHeight, which give the
    // cell. The fields are set directly, so no frame change is reported.
    TakeTransparency();
    m_rows = m_columns = 1;
    m_row = m_column = 0;
    m_cellWidth = Width();
    m_cellHeight = Height();
}

void CPhasedSprite::GetRect(RECT* rect) const {
    if (rect)
        *rect = RECT{m_x, m_y, m_x + m_cellWidth, m_y + m_cellHeight};
}

int CPhasedSprite::RenderCell(CDIB* destination, const RECT* clip, int transparent) {
    if (!destination)
        return 0;
    CRect r;
    GetRect(&r);
    if (clip && !r.IntersectRect(r, *clip))
        return 0;
    RECT bounds;
    // The qualified call bypasses any override, so a destination that is itself a sprite still
    // gives its bitmap's extent, not its position or cell.
    destination->CDIB::GetRect(&bounds);
    if (!r.IntersectRect(r, bounds))
        return 0;
    // What clipping cuts off at the left and top is skipped in the source too. A 40 x 30 cell in
    // row 1, column 0, placed at (100, 50) and clipped to start at (110, 60), is read from (10,
    // 40).
    CopyBits(destination, r.left, r.top, r.Width(), r.Height(),
             r.left - m_x + m_column * m_cellWidth, r.top - m_y + m_row * m_cellHeight,
             transparent);
    return 1;
}

int CPhasedSprite::Render(CDIB* destination, const RECT* clip) {
    return RenderCell(destination, clip, m_transparent);
}

int CPhasedSprite::RenderOpaque(CDIB* destination, const RECT* clip) {
    return RenderCell(destination, clip, -1);
}

BOOL CPhasedSprite::HitTest(int x, int y) {
    // Both edges are excluded: a cell 40 wide at x = 100 can be hit from 101 to 139, so its first
    // column and first row never count.
    if (!(x > m_x && x < m_x + m_cellWidth && y > m_y && y < m_y + m_cellHeight))
        return FALSE;
    const BYTE* p =
        GetPixelAddress(x - m_x + m_column * m_cellWidth, y - m_y + m_row * m_cellHeight);
    return p && *p != m_transparent;
}

int CPhasedSprite::SetRows(int n) {
    // Division drops the remainder: 100 lines in 3 rows give cells of 33, and the last line is
    // never shown. More rows than lines would give 0 and is refused.
    if (n < 1 || Height() / n < 1)
        return 0;
    m_rows = n;
    m_row = 0;
    m_cellHeight = Height() / n;
    return 1;
}

int CPhasedSprite::SetColumns(int n) {
    if (n < 1 || Width() / n < 1)
        return 0;
    m_columns = n;
    m_column = 0;
    m_cellWidth = Width() / n;
    return 1;
}

void CPhasedSprite::ReportFrameChange() {
    if (m_pNotifier) {
        RECT r;
        // The cells are all one size and the sprite has not moved, so one rectangle covers both
        // the old and the new frame.
        GetRect(&r);
        m_pNotifier->Changed(this, kSpriteFrameChanged, &r, nullptr);
    }
}

int CPhasedSprite::SetRow(int row) {
    if (row < 0 || row >= m_rows || row == m_row)
        return 0;
    m_row = row;
    ReportFrameChange();
    return 1;
}

int CPhasedSprite::SetColumn(int column) {
    if (column < 0 || column >= m_columns || column == m_column)
        return 0;
    m_column = column;
    ReportFrameChange();
    return 1;
}

void CPhasedSprite::FlushOwner() {
    if (m_pOwner)
        m_pOwner->FlushDirtyRects();
}

// ---- CButtonSprite ---------------------------------------------------------------------------

namespace {
constexpr char kDefaultClip[] = "9000";

// Clip ids are at most four characters (the sound archives' member stems).
void CopyClipId(char (&field)[5], LPCSTR id) {
    // Zeroing all five bytes and copying at most four keeps the terminator in place; a null id
    // becomes an empty string.
    std::memset(field, 0, sizeof field);
    if (id)
        std::strncpy(field, id, sizeof field - 1);
}
}  // namespace

CButtonSprite::CButtonSprite() = default;

CButtonSprite::CButtonSprite(int x, int y) : CButtonSprite(x, y, kDefaultClip, kDefaultClip) {}

CButtonSprite::CButtonSprite(int x, int y, LPCSTR pressClip, LPCSTR releaseClip) {
    Setup(x, y, pressClip, releaseClip);
}

CButtonSprite::~CButtonSprite() = default;

void CButtonSprite::Setup(int x, int y, LPCSTR pressClip, LPCSTR releaseClip) {
    m_bUp = 1;
    SetPosition(x, y);
    // The cell height comes from the bitmap loaded at this moment, so a later load undoes the
    // split and needs Setup again.
    SetRows(2);
    SetColumns(1);
    SetRow(0);
    CopyClipId(m_pressClip, pressClip);
    CopyClipId(m_releaseClip, releaseClip);
}

void CButtonSprite::Press() {
    SetRow(1);
    m_bUp = 0;
    TheApp().PlayClip(kClickChannel, m_pressClip, 0, 0);
}

void CButtonSprite::Release() {
    SetRow(0);
    m_bUp = 1;
}

// ---- CRotBoardSprite -------------------------------------------------------------------------

CRotBoardSprite::CRotBoardSprite() = default;
CRotBoardSprite::~CRotBoardSprite() = default;

// All orientations need 7 x 35 = 245 rows. With fewer, SetRow refuses the rows beyond the end: the
// old picture stays although rotation and tilt have moved on.
void CRotBoardSprite::Init(int rows) {
    SetRows(rows);
    SetColumns(1);
    SetColumn(0);
    SetTilt(0);
}

void CRotBoardSprite::Apply() {
    static constexpr int kBand[kTilts] = {6, 5, 4, 3, 2, 1, 0};
    // Tilt 2 at rotation 20 is band 4, so row 4 x 35 + 20 = 160.
    SetRow(kBand[m_tilt] * kRotations + m_rotation);
}

// Rotation and tilt stay in their ranges, so the band table is never read outside.
void CRotBoardSprite::SetTilt(int tilt) {
    SetOrientation(kMiddleRotation, tilt);
}

void CRotBoardSprite::SetOrientation(int rotation, int tilt) {
    // Turning stops at the ends and does not wrap: a left turn at rotation 0 gives the same row,
    // and SetRow then reports nothing.
    m_rotation = std::clamp(rotation, 0, kRotations - 1);
    m_tilt = std::clamp(tilt, 0, kTilts - 1);
    Apply();
}

void CRotBoardSprite::RotateLeft() {
    SetOrientation(m_rotation - 1, m_tilt);
}

void CRotBoardSprite::RotateRight() {
    SetOrientation(m_rotation + 1, m_tilt);
}

void CRotBoardSprite::TiltDown() {
    SetOrientation(m_rotation, m_tilt - 1);
}

void CRotBoardSprite::TiltUp() {
    SetOrientation(m_rotation, m_tilt + 1);
}
