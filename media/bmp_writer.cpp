/*
 * Turns an 8-bit bitmap into a BMP image in memory and, on request, stores that image in a file.
 * EncodeBitmap does all the layout and WriteBitmapFile only writes what it returns, so both give
 * the same bytes.
 */
#include "media/bmp_writer.h"

#include <algorithm>
#include <cstring>

#include "media/dib.h"
#include "platform/win/files.h"
#include "platform/win/kernel.h"

std::vector<BYTE> EncodeBitmap(const CDIB& bitmap) {
    const BITMAPINFO* info = bitmap.GetBitmapInfo();
    if (!info || !bitmap.GetBits())
        return {};
    // One-byte pixels cannot index more than 256 colours, so a longer table is cut.
    const int colors = std::min(bitmap.GetColorCount(), 256);
    const std::size_t table = std::size_t(colors) * sizeof(RGBQUAD);
    const std::size_t bits = std::size_t(bitmap.GetStride()) * std::size_t(bitmap.Height());
    // The pixel rows start after both headers and the table: 14 + 40 + 256 * 4 = 1078 with a full
    // table.
    const std::size_t offBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + table;

    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfSize = DWORD(offBits + bits);
    file.bfOffBits = DWORD(offBits);
    // Width, height and resolution come from the bitmap; the fields set below describe the layout
    // written here. The rows are copied unconverted, so the source must already hold one byte per
    // pixel.
    BITMAPINFOHEADER header = info->bmiHeader;
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biPlanes = 1;
    header.biBitCount = 8;
    header.biCompression = BI_RGB;
    header.biSizeImage = DWORD(bits);
    header.biClrUsed = DWORD(colors);

    std::vector<BYTE> out(offBits + bits);
    std::memcpy(out.data(), &file, sizeof file);
    std::memcpy(out.data() + sizeof file, &header, sizeof header);
    std::memcpy(out.data() + sizeof file + sizeof header, bitmap.GetColorTable(), table);
    std::memcpy(out.data() + offBits, bitmap.GetBits(), bits);
    return out;
}

bool WriteBitmapFile(const CDIB& bitmap, LPCSTR path) {
    const std::vector<BYTE> image = EncodeBitmap(bitmap);
    if (image.empty())
        return false;
    HANDLE file = CreateFile(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, image.data(), DWORD(image.size()), &written, nullptr);
    CloseHandle(file);
    // A short write counts as failure. CREATE_ALWAYS has emptied an existing file by then, so its
    // old contents are gone either way.
    return ok && written == image.size();
}
