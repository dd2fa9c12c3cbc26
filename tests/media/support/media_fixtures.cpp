/*
 * Gives tests files and pictures with known content: a scratch folder tied to an object's life,
 * and 8-bit images computed from a pixel function. MakeBmp only returns bytes, which a caller can
 * save with TempFolder::Write, while Fill paints an existing CDIB. Passing the same pixel function
 * to both gives a file and a bitmap that should match.
 */
#include "media_fixtures.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "media/dib.h"
#include "platform/gdi/gdi_types.h"

namespace media_test {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kmedia-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        ADD_FAILURE() << "no temporary folder";
    m_folder = pattern + "/";
}

TempFolder::~TempFolder() {
    // The error_code overload reports a failure without throwing; an exception leaving a
    // destructor would end the program.
    std::error_code ec;
    std::filesystem::remove_all(m_folder, ec);
}

void TempFolder::Write(const std::string& name, const std::vector<BYTE>& bytes) const {
    std::ofstream out(Path(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

namespace {
template <class T>
void Put(std::vector<BYTE>& out, const T& value) {
    const auto* p = reinterpret_cast<const BYTE*>(&value);
    out.insert(out.end(), p, p + sizeof value);
}
}  // namespace

std::vector<BYTE> MakeBmp(int width, int height, int (*pixel)(int, int), bool core, int colors) {
    // Rows are padded to a multiple of 4 bytes: width 10 gives 13 & ~3 = 12.
    const int stride = (width + 3) & ~3;
    const int entries = core || colors == 0 ? 256 : colors;
    const std::size_t headerSize = core ? sizeof(BITMAPCOREHEADER) : sizeof(BITMAPINFOHEADER);
    const std::size_t tableSize = std::size_t(entries) * (core ? 3 : 4);
    const std::size_t offBits = sizeof(BITMAPFILEHEADER) + headerSize + tableSize;

    std::vector<BYTE> out;
    // Stored little-endian, 0x4D42 becomes the letters BM.
    BITMAPFILEHEADER file{0x4D42, DWORD(offBits + std::size_t(stride) * height), 0, 0,
                          DWORD(offBits)};
    Put(out, file);
    if (core) {
        Put(out, BITMAPCOREHEADER{12, WORD(width), WORD(height), 1, 8});
    } else {
        Put(out, BITMAPINFOHEADER{40, width, height, 1, 8, BI_RGB, 0, 0, 0, DWORD(colors), 0});
    }
    for (int i = 0; i < entries; ++i) {
        out.push_back(BYTE(i / 2));
        out.push_back(BYTE(255 - i));
        out.push_back(BYTE(i));
        if (!core)
            out.push_back(0);
    }
    // A positive height means the bottom row comes first, so rows go out in reverse while pixel
    // still counts y from the top.
    for (int row = height - 1; row >= 0; --row)
        for (int x = 0; x < stride; ++x)
            out.push_back(x < width ? BYTE(pixel(x, row)) : 0);
    return out;
}

void Fill(CDIB& dib, int (*pixel)(int, int)) {
    for (int y = 0; y < dib.Height(); ++y)
        for (int x = 0; x < dib.Width(); ++x)
            *dib.GetPixelAddress(x, y) = BYTE(pixel(x, y));
}

}  // namespace media_test
