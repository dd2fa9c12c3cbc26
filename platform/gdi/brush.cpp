/*
 * Sets a brush's solid colour and registers its handle; stock brushes are refused.
 */
#include "platform/gdi/brush.h"

BOOL CBrush::CreateSolidBrush(COLORREF color) {
    if (IsStock())
        return FALSE;
    DeleteObject();
    m_hollow = false;
    m_color = color;
    RegisterHandle();
    return TRUE;
}

void CBrush::Reset() {
    m_hollow = false;
    m_color = 0;
}
