// Device context state: targets, selected objects, attributes, clipping, capabilities.
#include "platform/gdi/dc.h"

#include <QImage>
#include <QPaintDevice>
#include <QPixmap>
#include <cstring>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/font.h"
#include "platform/gdi/palette.h"
#include "platform/gdi/pen.h"
#include "platform/gdi/region.h"
#include "platform/gdi/system_palette.h"

namespace gdi {

QString TextFromAnsi(LPCSTR text, int length) {
    if (!text)
        return QString();
    // A negative length means the text runs to its null byte. Latin-1 then maps each byte to the
    // character of the same code, so 0xE9 becomes U+00E9.
    if (length < 0)
        length = int(std::strlen(text));
    return QString::fromLatin1(text, length);
}

}  // namespace gdi

CDC::CDC() = default;

CDC::~CDC() {
    DeleteDC();
}

// The handle is the one mark of a usable context: Attach and CreateCompatibleDC register it as
// their last step and DeleteDC gives it up.
bool CDC::HasTarget() const {
    return GetSafeHdc() != nullptr;
}

// The device is borrowed, so it must outlive its use here. A null device is refused before
// DeleteDC, which leaves the present target in place.
BOOL CDC::Attach(QPaintDevice* device) {
    if (!device)
        return FALSE;
    DeleteDC();
    m_device = device;
    m_memory = false;
    // Selected objects are kept as handles, not pointers, and looked up again at each use, so the
    // getters can notice one that is gone.
    m_pen = CPen::Stock(BLACK_PEN)->GetSafeHandle();
    m_brush = CBrush::Stock(WHITE_BRUSH)->GetSafeHandle();
    m_font = CFont::Stock(SYSTEM_FONT)->GetSafeHandle();
    m_palette = CPalette::Stock(DEFAULT_PALETTE)->GetSafeHandle();
    RegisterHandle();
    return TRUE;
}

// The argument is ignored: a memory context is the same whatever it is meant to match. It draws
// into its selected bitmap, which is the stock one until SelectObject changes it.
BOOL CDC::CreateCompatibleDC(CDC*) {
    DeleteDC();
    m_memory = true;
    m_pen = CPen::Stock(BLACK_PEN)->GetSafeHandle();
    m_brush = CBrush::Stock(WHITE_BRUSH)->GetSafeHandle();
    m_font = CFont::Stock(SYSTEM_FONT)->GetSafeHandle();
    m_palette = CPalette::Stock(DEFAULT_PALETTE)->GetSafeHandle();
    m_bitmap = CBitmap::Stock()->GetSafeHandle();
    RegisterHandle();
    return TRUE;
}

BOOL CDC::DeleteDC() {
    // Without a handle nothing is reset, so colours set before the first Attach survive it. It
    // also makes a second call, such as the destructor's, harmless.
    if (!HasTarget())
        return FALSE;
    ReleaseHandle();
    m_device = nullptr;
    m_memory = false;
    // The selected objects are only forgotten, not deleted; they remain their owners'. The
    // attributes below return to black text on opaque white with no clip, so a reused context
    // inherits nothing from its last target.
    m_pen = m_brush = m_font = m_bitmap = m_palette = nullptr;
    m_paletteBackground = false;
    m_textColor = 0x000000;
    m_bkColor = 0xFFFFFF;
    m_bkMode = OPAQUE;
    m_polyFillMode = ALTERNATE;
    m_position = POINT{};
    m_systemClip.reset();
    m_clip.reset();
    return TRUE;
}

CDC* CDC::FromHandle(HDC hdc) {
    return gdi::HandleAs<CDC>(hdc);
}

QPaintDevice* CDC::GetDevice() const {
    if (!m_memory)
        return m_device;
    // A bitmap holding an 8-bit surface has no QImage, so this gives null for it and the caller
    // must turn to GetSurface.
    CBitmap* bitmap = GetCurrentBitmap();
    return bitmap ? bitmap->Image() : nullptr;
}

gdi::DibSurface* CDC::GetSurface() const {
    if (!m_memory)
        return nullptr;
    CBitmap* bitmap = GetCurrentBitmap();
    return bitmap ? bitmap->Surface() : nullptr;
}

RECT CDC::GetDeviceRect() const {
    // The surface is tried first because GetDevice is null for such a bitmap. With neither, the
    // rectangle is empty and so is every clip computed from it.
    if (gdi::DibSurface* surface = GetSurface())
        return surface->Bounds();
    if (QPaintDevice* device = GetDevice())
        return {0, 0, device->width(), device->height()};
    return {};
}

// ---- Selection ------------------------------------------------------------------------------

CPen* CDC::GetCurrentPen() const {
    // If the handle no longer leads to a pen, the stock pen stands in. The other getters below
    // fall back in the same way.
    CPen* pen = gdi::HandleAs<CPen>(m_pen);
    return pen ? pen : CPen::Stock(BLACK_PEN);
}

CBrush* CDC::GetCurrentBrush() const {
    CBrush* brush = gdi::HandleAs<CBrush>(m_brush);
    return brush ? brush : CBrush::Stock(WHITE_BRUSH);
}

CFont* CDC::GetCurrentFont() const {
    CFont* font = gdi::HandleAs<CFont>(m_font);
    return font ? font : CFont::Stock(SYSTEM_FONT);
}

CBitmap* CDC::GetCurrentBitmap() const {
    // Only a memory context has a bitmap; one attached to a device gives null rather than the
    // stock bitmap.
    if (!m_memory)
        return nullptr;
    CBitmap* bitmap = gdi::HandleAs<CBitmap>(m_bitmap);
    return bitmap ? bitmap : CBitmap::Stock();
}

CPalette* CDC::GetCurrentPalette() const {
    CPalette* palette = gdi::HandleAs<CPalette>(m_palette);
    return palette ? palette : CPalette::Stock(DEFAULT_PALETTE);
}

CPen* CDC::SelectObject(CPen* pen) {
    // A refused pen leaves the selection alone. On success the previous pen is returned for the
    // caller to select again later; if that one has gone, it is the stock pen.
    if (!HasTarget() || !pen || !pen->GetSafeHandle())
        return nullptr;
    CPen* previous = GetCurrentPen();
    m_pen = pen->GetSafeHandle();
    return previous;
}

CBrush* CDC::SelectObject(CBrush* brush) {
    if (!HasTarget() || !brush || !brush->GetSafeHandle())
        return nullptr;
    CBrush* previous = GetCurrentBrush();
    m_brush = brush->GetSafeHandle();
    return previous;
}

CFont* CDC::SelectObject(CFont* font) {
    if (!HasTarget() || !font || !font->GetSafeHandle())
        return nullptr;
    CFont* previous = GetCurrentFont();
    m_font = font->GetSafeHandle();
    return previous;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    // Selecting a bitmap changes what the context draws into, so it is refused unless this is a
    // memory context. The clip set by the caller is kept, and ClipArea cuts it to the new bitmap's
    // size.
    if (!HasTarget() || !m_memory || !bitmap || !bitmap->GetSafeHandle())
        return nullptr;
    CBitmap* previous = GetCurrentBitmap();
    m_bitmap = bitmap->GetSafeHandle();
    return previous;
}

int CDC::SelectObject(CRgn* region) {
    // A region is not held as a selected object: its area becomes the clip, and the result is a
    // region type, not the previous region.
    return region ? SelectClipRgn(region) : RGN_ERROR;
}

// Finds the overload from the object's real type. A region matches none of these and gives null,
// so the handle form of SelectObject deals with regions before it calls this.
CGdiObject* CDC::SelectObject(CGdiObject* object) {
    if (auto* pen = dynamic_cast<CPen*>(object))
        return SelectObject(pen);
    if (auto* brush = dynamic_cast<CBrush*>(object))
        return SelectObject(brush);
    if (auto* font = dynamic_cast<CFont*>(object))
        return SelectObject(font);
    if (auto* bitmap = dynamic_cast<CBitmap*>(object))
        return SelectObject(bitmap);
    if (auto* palette = dynamic_cast<CPalette*>(object))
        return SelectPalette(palette, FALSE);
    return nullptr;
}

CGdiObject* CDC::SelectStockObject(int index) {
    return SelectObject(CGdiObject::FromHandle(GetStockObject(index)));
}

CPalette* CDC::SelectPalette(CPalette* palette, BOOL forceBackground) {
    if (!HasTarget() || !palette || !palette->GetSafeHandle())
        return nullptr;
    CPalette* previous = GetCurrentPalette();
    m_palette = palette->GetSafeHandle();
    // Selecting maps no colours yet; the flag waits here until RealizePalette passes it on.
    m_paletteBackground = forceBackground != FALSE;
    return previous;
}

UINT CDC::RealizePalette() {
    if (!HasTarget())
        return GDI_ERROR;
    return GetCurrentPalette()->Realize(m_paletteBackground);
}

// ---- Attributes -----------------------------------------------------------------------------

COLORREF CDC::SetTextColor(COLORREF color) {
    const COLORREF previous = m_textColor;
    m_textColor = color;
    return previous;
}

COLORREF CDC::SetBkColor(COLORREF color) {
    const COLORREF previous = m_bkColor;
    m_bkColor = color;
    return previous;
}

int CDC::SetBkMode(int mode) {
    // An unknown mode changes nothing and returns 0.
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    const int previous = m_bkMode;
    m_bkMode = mode;
    return previous;
}

int CDC::SetPolyFillMode(int mode) {
    if (mode != ALTERNATE && mode != WINDING)
        return 0;
    const int previous = m_polyFillMode;
    m_polyFillMode = mode;
    return previous;
}

// ---- Clipping -------------------------------------------------------------------------------

namespace {

int RegionType(const QRegion& region) {
    if (region.isEmpty())
        return NULLREGION;
    return region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace

// What can be drawn on is the device rectangle cut by both clips. For a device 100 wide, a system
// clip of 0 to 50 and a caller's clip of 40 to 80 leave 40 to 50. The clips are stored apart so
// that removing the caller's does not lift the system's.
QRegion CDC::ClipArea() const {
    const RECT d = GetDeviceRect();
    QRegion area(QRect(d.left, d.top, d.right - d.left, d.bottom - d.top));
    if (m_systemClip)
        area &= *m_systemClip;
    if (m_clip)
        area &= *m_clip;
    return area;
}

int CDC::SelectClipRgn(CRgn* region) {
    if (!HasTarget())
        return RGN_ERROR;
    if (!region) {
        m_clip.reset();
    } else {
        if (!region->GetSafeHandle())
            return RGN_ERROR;
        // The area is copied, so the region may be changed or deleted afterwards without moving
        // the clip.
        m_clip = region->Area();
    }
    // The type describes what is left to draw on, not the region passed in: a plain rectangle
    // wholly outside the device gives NULLREGION.
    return RegionType(ClipArea());
}

int CDC::IntersectClipRect(int left, int top, int right, int bottom) {
    if (!HasTarget())
        return RGN_ERROR;
    // This QRect constructor includes both corners, while right and bottom here are exclusive,
    // hence the 1 taken off: 10 to 20 covers pixels 10 to 19. If right is not beyond left the
    // region is empty and nothing can be drawn.
    const QRegion rect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
    m_clip = m_clip ? (*m_clip & rect) : rect;
    return RegionType(ClipArea());
}

int CDC::IntersectClipRect(LPCRECT rect) {
    return rect ? IntersectClipRect(rect->left, rect->top, rect->right, rect->bottom) : RGN_ERROR;
}

int CDC::GetClipBox(LPRECT rect) const {
    if (!rect || !HasTarget())
        return RGN_ERROR;
    const QRegion area = ClipArea();
    // QRect's right and bottom are the last pixels inside, so 1 is added to return to exclusive
    // edges: pixels 10 to 19 give 10 and 20.
    const QRect box = area.boundingRect();
    *rect =
        area.isEmpty() ? RECT{} : RECT{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
    return RegionType(area);
}

// ---- Capabilities ---------------------------------------------------------------------------

COLORREF CDC::GetNearestColor(COLORREF color) const {
    // Without a target the capabilities are 0, so the colour comes back unchanged, as it does for
    // a printer.
    if (GetDeviceCaps(RASTERCAPS) & RC_PALETTE)
        return gdi::SystemPalette::Instance().NearestColor(color);
    return color;
}

int CDC::GetDeviceCaps(int index) const {
    if (!HasTarget())
        return 0;
    QPaintDevice* device = GetDevice();
    // True only with a non-null device, which lets the DPI cases below use it unchecked.
    const bool printer = device && !m_memory && device->devType() == QInternal::Printer;
    // For a memory context this is the size of the selected bitmap, so HORZRES and VERTRES change
    // with each bitmap selected.
    const RECT r = GetDeviceRect();
    switch (index) {
        case HORZRES:
            return r.right;
        case VERTRES:
            return r.bottom;
        case BITSPIXEL:
            // All that is not a printer reports an 8-bit palette display, even when it draws into
            // a 32-bit image. The palette answers below must agree with this, since callers
            // combine them.
            return printer ? 24 : 8;
        case PLANES:
            return 1;
        case NUMCOLORS:
            return printer ? -1 : 20;
        case RASTERCAPS:
            return RC_BITBLT | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB |
                   (printer ? 0 : RC_PALETTE);
        case LOGPIXELSX:
            return printer ? device->logicalDpiX() : 96;
        case LOGPIXELSY:
            return printer ? device->logicalDpiY() : 96;
        case SIZEPALETTE:
            return printer ? 0 : 256;
        case NUMRESERVED:
            return printer ? 0 : 20;
        case COLORRES:
            return printer ? 24 : 18;
        default:
            return 0;
    }
}

// ---- Handle forms ---------------------------------------------------------------------------

HDC CreateCompatibleDC(HDC) {
    auto* dc = new CDC;
    dc->CreateCompatibleDC(nullptr);
    // The caller gets only a handle, so the object is put on record for DeleteDC to find and free.
    gdi::AdoptObject(dc);
    return dc->GetSafeHdc();
}

BOOL DeleteDC(HDC hdc) {
    CDC* dc = CDC::FromHandle(hdc);
    if (!dc)
        return FALSE;
    // A context adopted by CreateCompatibleDC is freed whole. Any other is a C++ object with its
    // own owner, so it only loses its handle and state.
    if (!gdi::DeleteAdopted(dc))
        dc->DeleteDC();
    return TRUE;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    CDC* dc = CDC::FromHandle(hdc);
    CGdiObject* o = CGdiObject::FromHandle(object);
    if (!dc || !o)
        return nullptr;
    if (auto* region = dynamic_cast<CRgn*>(o)) {
        const int type = dc->SelectClipRgn(region);
        // For a region the result is the region type as a number in a handle's clothing; it must
        // not be selected back as the previous object.
        return reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(type));
    }
    CGdiObject* previous = dc->SelectObject(o);
    return previous ? previous->GetSafeHandle() : nullptr;
}

HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL forceBackground) {
    CDC* dc = CDC::FromHandle(hdc);
    CPalette* p = CPalette::FromHandle(palette);
    if (!dc || !p)
        return nullptr;
    CPalette* previous = dc->SelectPalette(p, forceBackground);
    // Null means failure, since a successful selection returns the palette that was current
    // before.
    return previous ? previous->GetHandle() : nullptr;
}

UINT RealizePalette(HDC hdc) {
    CDC* dc = CDC::FromHandle(hdc);
    // An unknown handle gives the same GDI_ERROR as a context without a target.
    return dc ? dc->RealizePalette() : GDI_ERROR;
}

int GetDeviceCaps(HDC hdc, int index) {
    CDC* dc = CDC::FromHandle(hdc);
    return dc ? dc->GetDeviceCaps(index) : 0;
}
