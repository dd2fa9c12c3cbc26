// The BMP writer of the data generator: a CDIB as the BMP member CDIB::ReadBitmap reads (file
// header, 40-byte info header, the bitmap's colour table, the bottom-up padded rows).
#pragma once

#include <vector>

#include "platform/win/types.h"

class CDIB;

// The BMP image, or empty for a bitmap without header or bits.
std::vector<BYTE> EncodeBitmap(const CDIB& bitmap);
// Writes it to a Windows path; false on failure.
bool WriteBitmapFile(const CDIB& bitmap, LPCSTR path);
