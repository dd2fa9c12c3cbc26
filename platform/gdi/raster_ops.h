// The raster operations the blits carry out, and the painter mode for each. Internal to gdi.
#pragma once

#include <QPainter>

#include "platform/gdi/gdi_types.h"

namespace gdi {

// The source raster operations the system uses: copy, or, and, xor, inverted copy.
inline bool IsSourceRop(DWORD rop) {
    return rop == SRCCOPY || rop == SRCPAINT || rop == SRCAND || rop == SRCINVERT ||
           rop == NOTSRCCOPY;
}

// The painter mode of a source raster operation; a copy for any other.
inline QPainter::CompositionMode CompositionFor(DWORD rop) {
    switch (rop) {
        case SRCPAINT:
            return QPainter::RasterOp_SourceOrDestination;
        case SRCAND:
            return QPainter::RasterOp_SourceAndDestination;
        case SRCINVERT:
            return QPainter::RasterOp_SourceXorDestination;
        case NOTSRCCOPY:
            return QPainter::RasterOp_NotSource;
        default:
            return QPainter::CompositionMode_Source;
    }
}

}  // namespace gdi
