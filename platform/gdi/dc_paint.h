// How a device context paints: the body of CDC::Draw, shared by the drawing sources.
#pragma once

#include <QImage>
#include <QPainter>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/dib_surface.h"

// Paint code uses device coordinates on either kind of target. On an 8-bit surface the bounds must
// enclose all it draws, since the scratch block is no larger; colour devices ignore them. Nothing
// to paint counts as success.
template <class Paint>
bool CDC::Draw(const QRect& bounds, Paint&& paint) {
    if (!HasTarget())
        return false;
    const QRegion clip = ClipArea();
    if (gdi::DibSurface* surface = GetSurface()) {
        const QRect area = bounds & clip.boundingRect();
        if (area.isEmpty())
            return true;
        QImage scratch(area.size(), QImage::Format_ARGB32);
        scratch.fill(Qt::transparent);
        {
            // The inner block ends this painter before PaintBack reads the scratch picture. The
            // translation precedes the clip because the clip is given in device coordinates.
            QPainter painter(&scratch);
            painter.translate(-area.topLeft());
            painter.setClipRegion(clip);
            paint(painter, true);
        }
        gdi::PaintBack(*surface, scratch, area.topLeft());
        return true;
    }
    QPaintDevice* device = GetDevice();
    if (!device)
        return false;
    if (m_pActivePainter) {
        // The painter outlives this call, so its state is saved and restored around the paint
        // code.
        m_pActivePainter->save();
        m_pActivePainter->setClipRegion(clip);
        paint(*m_pActivePainter, false);
        m_pActivePainter->restore();
        return true;
    }
    QPainter painter;
    if (!painter.begin(device))
        return false;
    painter.setClipRegion(clip);
    paint(painter, false);
    return true;
}
