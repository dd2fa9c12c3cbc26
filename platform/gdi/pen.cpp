/*
 * Creates pens once style and width pass their checks, a refused call leaving the old pen intact,
 * and restores the defaults on deletion.
 */
#include "platform/gdi/pen.h"

BOOL CPen::CreatePen(int style, int width, COLORREF color) {
    if (IsStock())
        return FALSE;
    if (style < PS_SOLID || style > PS_NULL || width < 0)
        return FALSE;
    DeleteObject();
    m_style = style;
    m_width = width;
    m_color = color;
    RegisterHandle();
    return TRUE;
}

void CPen::Reset() {
    m_style = PS_SOLID;
    m_width = 1;
    m_color = 0;
}
