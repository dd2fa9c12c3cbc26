// Pens: style, width and colour of lines and outlines.
#pragma once

#include "platform/gdi/gdi_object.h"

class CPen : public CGdiObject {
  public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    ~CPen() override = default;

    // Widths of 0 and 1 draw one-pixel lines. PS_NULL draws nothing.
    BOOL CreatePen(int style, int width, COLORREF color);
    HPEN GetHandle() const { return static_cast<HPEN>(GetSafeHandle()); }

    int Style() const { return m_style; }
    int Width() const { return m_width; }
    COLORREF Color() const { return m_color; }

    static CPen* Stock(int index);

  protected:
    void Reset() override;

  private:
    friend struct StockObjects;
    int m_style = PS_SOLID;
    int m_width = 1;
    COLORREF m_color = 0;
};
