#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "lumivane/Bitmap.h"

namespace lumivane {

// Decodes a BMP file image (BITMAPFILEHEADER followed by a BITMAPCOREHEADER, BITMAPINFOHEADER or a
// v2-v5 info header; 1, 4, 8, 16, 24 or 32 bits; BI_RGB, BI_BITFIELDS, BI_RLE4, BI_RLE8; bottom-up
// or top-down) into bitmap, replacing its image. The bitmap keeps the file's pixel format, palette and
// channel masks (RLE images become plain 4/8-bit images). Anything invalid, truncated or larger than
// limits.maxPixels (at most 2^28) throws "ビットマップイメージが不正です". Every size is checked against the
// bytes present before anything is allocated; run-length encoded images, whose commands may leave
// pixels unset, are bounded by the pixel limit alone.
void DecodeBmp(WorkBitmap& bitmap, const uint8_t* data, std::size_t size, const DecodeLimits& limits = {});

// Loads the BMP file at path; "ファイル %s は開けません" when it cannot be opened.
void LoadBitmapFromFile(WorkBitmap& bitmap, const std::string& path);

// Writes bitmap as a BMP file image in its own pixel format: BITMAPFILEHEADER, a 40-byte
// BITMAPINFOHEADER (biSizeImage filled in, resolution 0, biClrUsed = palette entries written,
// biClrImportant 0), BI_RGB or, for 16/32-bit images with other than the default masks, BI_BITFIELDS
// with the three masks after the header; then the palette (1/4/8 bits) and the rows bottom-up.
void WriteBitmapAsBmp(const WorkBitmap& bitmap, const ByteWriter& write);
std::string EncodeBitmapAsBmp(const WorkBitmap& bitmap);

// Creates or replaces the BMP file at path; "ファイル %s を作成できません" when it cannot be written.
void SaveBitmapToFile(const WorkBitmap& bitmap, const std::string& path);

} // namespace lumivane
