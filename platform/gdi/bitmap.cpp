/*
 * Gives a bitmap its pixels, either a 32-bit QImage or an 8-bit surface, and registers a handle
 * for them. The creating methods refuse stock objects and bad input first, then drop the old
 * object, store the new pixels and register last. The size queries read whichever of the two is
 * set.
 */
#include "platform/gdi/bitmap.h"

CBitmap::~CBitmap() = default;

BOOL CBitmap::CreateCompatibleBitmap(CDC*, int width, int height) {
    // The product is taken in 64 bits: 70000 x 70000 is 4,900,000,000, which does not fit a 32-bit
    // int.
    if (IsStock() || width <= 0 || height <= 0 ||
        std::int64_t(width) * height > gdi::DibSurface::kMaxPixels)
        return FALSE;
    auto image = std::make_unique<QImage>(width, height, QImage::Format_RGB32);
    if (image->isNull())
        return FALSE;
    image->fill(Qt::black);
    // The new image is complete before the old one goes, so a failed allocation leaves the bitmap
    // as it was.
    DeleteObject();
    m_image = std::move(image);
    RegisterHandle();
    return TRUE;
}

BOOL CBitmap::CreateFromImage(const QImage& image) {
    if (IsStock() || image.isNull())
        return FALSE;
    DeleteObject();
    // Both formats use 32 bits a pixel, which GetBitmap relies on.
    m_image = std::make_unique<QImage>(image.convertToFormat(
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32));
    RegisterHandle();
    return TRUE;
}

BOOL CBitmap::CreateDibSurface(const BITMAPINFO* info) {
    if (IsStock())
        return FALSE;
    auto surface = gdi::DibSurface::Create(info);
    if (!surface)
        return FALSE;
    DeleteObject();
    m_surface = std::move(surface);
    RegisterHandle();
    return TRUE;
}

int CBitmap::GetBitmap(BITMAP* info) const {
    if (!info || !GetSafeHandle())
        return 0;
    *info = BITMAP{};
    if (m_image) {
        info->bmWidth = m_image->width();
        info->bmHeight = m_image->height();
        info->bmWidthBytes = LONG(m_image->bytesPerLine());
        info->bmBitsPixel = 32;
    } else if (m_surface) {
        info->bmWidth = m_surface->Width();
        info->bmHeight = m_surface->Height();
        info->bmWidthBytes = m_surface->Stride();
        info->bmBitsPixel = 8;
        // Only a surface hands out its pixels; for an image this field stays cleared.
        info->bmBits = m_surface->Bits();
    }
    return sizeof(BITMAP);
}

SIZE CBitmap::GetSize() const {
    if (m_image)
        return {m_image->width(), m_image->height()};
    if (m_surface)
        return {m_surface->Width(), m_surface->Height()};
    return {0, 0};
}

CBitmap* CBitmap::FromHandle(HBITMAP handle) {
    return gdi::HandleAs<CBitmap>(handle);
}

void CBitmap::Reset() {
    // Both go, because a leftover image would hide a surface from GetSize and GetBitmap.
    m_image.reset();
    m_surface.reset();
}
