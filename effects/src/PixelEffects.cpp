#include <algorithm>

#include "lumivane/EffectBass.h"
#include "lumivane/ImageEffects.h"

namespace lumivane {

namespace {

// Runs rowOp(sourceRow, destinationRow, width) for every row, fetching each row address once.
template <typename RowOp> BitmapHandle ApplyPerPixel(BitmapHandle handle, RowOp rowOp) {
    return RunEffectFrame(std::move(handle), [&](WorkBitmap& source, WorkBitmap& destination) {
        const int32_t height = source.height();
        const int32_t width = source.width();
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* in = source.scanLine(y);
            uint8_t* out = destination.scanLine(y);
            rowOp(in, out, width);
        }
    });
}

} // namespace

BitmapHandle ApplyGrayscale(BitmapHandle handle) {
    return ApplyPerPixel(std::move(handle), [](const uint8_t* in, uint8_t* out, int32_t width) {
        for (int32_t x = 0; x < width; ++x, in += 3, out += 3) {
            const uint8_t gray = GrayValue(in[2], in[1], in[0]);
            out[0] = gray;
            out[1] = gray;
            out[2] = gray;
        }
    });
}

BitmapHandle ApplySepia(BitmapHandle handle) {
    return ApplyPerPixel(std::move(handle), [](const uint8_t* in, uint8_t* out, int32_t width) {
        for (int32_t x = 0; x < width; ++x, in += 3, out += 3) {
            const uint8_t gray = GrayValue(in[2], in[1], in[0]);
            out[0] = ClampByte(int32_t{gray} - 30);
            out[1] = gray;
            out[2] = ClampByte(int32_t{gray} + 30);
        }
    });
}

BitmapHandle ApplyOceanBlue(BitmapHandle handle) {
    return ApplyPerPixel(std::move(handle), [](const uint8_t* in, uint8_t* out, int32_t width) {
        for (int32_t x = 0; x < width; ++x, in += 3, out += 3) {
            const uint8_t gray = GrayValue(in[2], in[1], in[0]);
            out[0] = 255;
            out[1] = gray;
            out[2] = gray;
        }
    });
}

BitmapHandle ApplyTwoLevel(BitmapHandle handle, int32_t threshold) {
    // Channels are 0..255: a threshold below 0 passes every pixel, one of 255 or more none.
    const int limit = std::clamp<int32_t>(threshold, -1, 255);
    return ApplyPerPixel(std::move(handle), [limit](const uint8_t* in, uint8_t* out, int32_t width) {
        for (int32_t x = 0; x < width; ++x) {
            const int brightest = std::max({in[3 * x], in[3 * x + 1], in[3 * x + 2]});
            const uint8_t v = brightest > limit ? 255 : 0;
            out[3 * x] = v;
            out[3 * x + 1] = v;
            out[3 * x + 2] = v;
        }
    });
}

BitmapHandle ApplyNegative(BitmapHandle handle) {
    return ApplyPerPixel(std::move(handle), [](const uint8_t* in, uint8_t* out, int32_t width) {
        const int32_t bytes = 3 * width;
        for (int32_t i = 0; i < bytes; ++i) {
            out[i] = static_cast<uint8_t>(~in[i]);
        }
    });
}

} // namespace lumivane
