// BMP members of the picture archives: a bitmap that is taken has a header, colours and bits
// that every pixel read and copy stays inside.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "media/dib.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CDIB dib;
    if (dib.ReadBitmapImage(data, size) != 1)
        return 0;
    const int w = dib.Width(), h = dib.Height();
    fuzz::Check(w > 0 && h > 0 && dib.GetBits(), "a bitmap without pixels was taken");
    volatile int sum = 0;
    for (int y : {0, h / 2, h - 1})
        for (int x : {0, w / 2, w - 1})
            sum = sum + *dib.GetPixelAddress(x, y);
    const RGBQUAD* colors = dib.GetColorTable();
    for (int i = 0; i < dib.GetColorCount(); ++i)
        sum = sum + colors[i].rgbRed;
    CDIB into;
    if (into.Create(16, 16) == 1)
        dib.CopyBits(&into, -3, -3, w, h, 0, 0, 0);
    dib.DrawLine(0, 0, w, h);
    dib.FillRect(-1, -1, w + 1, 2);
    return 0;
}
