// Feeds arbitrary bytes to the JPEG loader (libjpeg with our error manager and row handling).
#include <cstddef>
#include <cstdint>

#include "lumivane/Error.h"
#include "lumivane/JpegCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lumivane::WorkBitmap bitmap;
    try {
        lumivane::DecodeJpeg(bitmap, data, size, lumivane::DecodeLimits{uint64_t{1} << 16});
    } catch (const lumivane::Error&) {
        return 0;
    }
    if (bitmap.pixelFormat() != lumivane::PixelFormat::pf24bit || bitmap.width() <= 0 || bitmap.height() <= 0) {
        __builtin_trap();
    }
    // Touch the last row: every row the decoder reported must be there.
    volatile uint8_t last = bitmap.scanLine(bitmap.height() - 1)[3 * bitmap.width() - 1];
    (void)last;
    return 0;
}
