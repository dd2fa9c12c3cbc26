// Small fixtures of the media tests: a temporary folder, archives packed into it, and BMP
// images built byte by byte.
#pragma once

#include <string>
#include <vector>

#include "platform/win/types.h"

class CDIB;

namespace media_test {

// A temporary folder, removed with its files at the end. Folder() ends with a slash, as the
// system's folder names end with a separator.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Folder() const { return m_folder; }
    std::string Path(const std::string& name) const { return m_folder + name; }
    void Write(const std::string& name, const std::vector<BYTE>& bytes) const;

  private:
    std::string m_folder;
};

// A BMP image: `width` x `height` 8-bit pixels, pixel (x, y) from the top = pixel(x, y),
// colour i = (red i, green 255 - i, blue i / 2). `core` writes the 12-byte header with 256
// triples; otherwise the 40-byte header with `colors` quads (0 writes biClrUsed 0 and 256).
std::vector<BYTE> MakeBmp(int width, int height, int (*pixel)(int x, int y), bool core = false,
                          int colors = 0);
// A bitmap with pixel (x, y) = pixel(x, y).
void Fill(CDIB& dib, int (*pixel)(int x, int y));

}  // namespace media_test
