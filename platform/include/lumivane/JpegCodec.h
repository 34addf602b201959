#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "lumivane/Bitmap.h"

namespace lumivane {

// Decodes JPEG bytes through libjpeg into bitmap as a 24-bit image at full size, in the best-quality
// mode (JDCT_ISLOW, fancy upsampling, block smoothing as the library sets it); grayscale images are
// expanded to 24 bits. Codec failures throw "JPEG エラー #%d" with libjpeg's message number; an image
// of more than limits.maxPixels pixels (at most 2^28, as for BMP) throws it with JERR_IMAGE_TOO_BIG's
// number before anything is allocated. Warnings (such as
// a truncated file) are not errors: the library fills what is missing.
void DecodeJpeg(WorkBitmap& bitmap, const uint8_t* data, std::size_t size, const DecodeLimits& limits = {});

// Decodes the JPEG file at path, as DecodeJpeg; "ファイル %s は開けません" when it cannot be opened.
void LoadJpegIntoBitmap(WorkBitmap& bitmap, const std::string& path);

// Encodes bitmap (converted row by row to 24-bit colour when it is not) as a colour JPEG: libjpeg's
// defaults, JDCT_FLOAT, jpeg_set_quality(quality, TRUE), jpeg_simple_progression when progressive.
// quality is 1..100 (0 counts as 1). Codec failures throw "JPEG エラー #%d"; an exception thrown by
// write passes on.
void WriteBitmapAsJpeg(const WorkBitmap& bitmap, const ByteWriter& write, uint8_t quality, bool progressive);
std::string EncodeBitmapAsJpeg(const WorkBitmap& bitmap, uint8_t quality, bool progressive);

// Creates or replaces the file at path; "ファイル %s を作成できません" when it cannot be written.
void SaveBitmapAsJpeg(const WorkBitmap& bitmap, const std::string& path, uint8_t quality, bool progressive);

} // namespace lumivane
