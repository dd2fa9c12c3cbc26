/*
 * Binds the context to a paint device and clips it to the update rectangle, whose exclusive right
 * and bottom become QRect's inclusive ones.
 */
#include "platform/gdi/paint_dc.h"

#include <QRect>

CPaintDC::CPaintDC(QPaintDevice* device, const RECT& updateRect, bool erase) {
    if (!Attach(device))
        return;
    SetSystemClip(QRegion(QRect(QPoint(updateRect.left, updateRect.top),
                                QPoint(updateRect.right - 1, updateRect.bottom - 1))));
    m_ps.hdc = GetSafeHdc();
    m_ps.fErase = erase ? TRUE : FALSE;
    m_ps.rcPaint = updateRect;
}

CPaintDC::~CPaintDC() = default;
