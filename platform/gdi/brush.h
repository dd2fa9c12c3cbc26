// Brushes: the fill of shapes, rectangles and pattern blits. Solid colours only, plus the
// hollow (null) brush.
#pragma once

#include "platform/gdi/gdi_object.h"

class CBrush : public CGdiObject {
  public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    ~CBrush() override = default;

    BOOL CreateSolidBrush(COLORREF color);
    HBRUSH GetHandle() const { return static_cast<HBRUSH>(GetSafeHandle()); }

    bool IsHollow() const { return m_hollow; }
    COLORREF Color() const { return m_color; }

    static CBrush* Stock(int index);

  protected:
    void Reset() override;

  private:
    friend struct StockObjects;
    bool m_hollow = false;
    COLORREF m_color = 0;
};
