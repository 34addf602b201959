// Feeds arbitrary bytes to the BMP reader (images up to 2^16 pixels, to keep runs fast), then converts what it accepted
// to 24 bits and writes it back, the way the build pipeline uses a decoded image.
#include <cstddef>
#include <cstdint>

#include "lumivane/BmpCodec.h"
#include "lumivane/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lumivane::WorkBitmap bitmap;
    try {
        lumivane::DecodeBmp(bitmap, data, size, lumivane::DecodeLimits{uint64_t{1} << 16});
    } catch (const lumivane::Error&) {
        return 0;
    }
    const std::string written = lumivane::EncodeBitmapAsBmp(bitmap);
    lumivane::WorkBitmap again;
    lumivane::DecodeBmp(again, reinterpret_cast<const uint8_t*>(written.data()), written.size());
    if (again.width() != bitmap.width() || again.height() != bitmap.height() ||
        again.pixelFormat() != bitmap.pixelFormat()) {
        __builtin_trap(); // what we write must read back as the same image
    }
    bitmap.setPixelFormat(lumivane::PixelFormat::pf24bit);
    return 0;
}
