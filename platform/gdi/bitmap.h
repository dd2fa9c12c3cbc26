// Bitmaps that a memory device context draws into: either a colour picture (a QImage, as made
// by CreateCompatibleBitmap or loaded from resources) or an 8-bit surface with a colour table
// (the WinG bitmap).
#pragma once

#include <QImage>
#include <memory>

#include "platform/gdi/dib_surface.h"
#include "platform/gdi/gdi_object.h"

class CDC;

class CBitmap : public CGdiObject {
  public:
    CBitmap() = default;
    ~CBitmap() override;

    // A colour bitmap of the given size, cleared to black. FALSE for a size <= 0 or too large.
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    // Takes a copy of a picture (resources load their bitmaps this way).
    BOOL CreateFromImage(const QImage& image);
    // An 8-bit surface described by the header (see DibSurface::Create).
    BOOL CreateDibSurface(const BITMAPINFO* info);

    HBITMAP GetHandle() const { return static_cast<HBITMAP>(GetSafeHandle()); }
    int GetBitmap(BITMAP* info) const;
    SIZE GetSize() const;

    // Exactly one of these is set while the bitmap exists.
    QImage* Image() { return m_image.get(); }
    gdi::DibSurface* Surface() { return m_surface.get(); }

    static CBitmap* FromHandle(HBITMAP handle);
    // The 1 x 1 bitmap selected in a fresh memory device context.
    static CBitmap* Stock();

  protected:
    void Reset() override;

  private:
    friend struct StockObjects;
    std::unique_ptr<QImage> m_image;
    std::unique_ptr<gdi::DibSurface> m_surface;
};
