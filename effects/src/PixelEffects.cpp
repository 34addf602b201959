#include <algorithm>

#include "Vectorize.h"
#include "lumivane/EffectBass.h"
#include "lumivane/ImageEffects.h"

namespace lumivane {

namespace {

// Runs rowOp(sourceRow, destinationRow, width) on every row, fetching each row address once.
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

// ---- the gray value, vectorised ----
//
// The weights in units of 2^-24, rounded: weight * v then differs from the exact rounded product by at
// most v / 2 units, so the estimated sum lies within 3 * 255 / 2 + 1 < 386 units of the exact one.
// When no half lies that close, rounding the estimate gives the exact result; the rare pixels too
// near a half are decided by GrayValue (exact), one short run at a time.
constexpr uint32_t kRedUnits = 4848615;   // 0.289 * 2^24 = 4848615.42
constexpr uint32_t kGreenUnits = 9831449; // 0.586 * 2^24 = 9831448.58
constexpr uint32_t kBlueUnits = 1912603;  // 0.114 * 2^24 = 1912602.62
constexpr uint32_t kHalf = 1u << 23;
constexpr uint32_t kMargin = 386;
constexpr int32_t kRun = 512; // pixels per run: the gray values of one run fit in a small stack buffer

// The output pixels of gray value g for grayscale, sepia and ocean blue.
struct GrayscaleBytes {
    static uint8_t blue(uint8_t g) { return g; }
    static uint8_t green(uint8_t g) { return g; }
    static uint8_t red(uint8_t g) { return g; }
};
struct SepiaBytes { // blue g - 30 and red g + 30, each clamped to a byte
    static uint8_t blue(uint8_t g) { return uint8_t(g - std::min<uint8_t>(g, 30)); }
    static uint8_t green(uint8_t g) { return g; }
    static uint8_t red(uint8_t g) { return uint8_t(g + std::min<uint8_t>(uint8_t(255 - g), 30)); }
};
struct OceanBlueBytes {
    static uint8_t blue(uint8_t) { return 255; }
    static uint8_t green(uint8_t g) { return g; }
    static uint8_t red(uint8_t g) { return g; }
};

// Writes the output pixels from the estimated gray values and marks in unsure[x] the pixels too near
// a half; true when there is any.
template <typename Bytes>
LUMIVANE_PIXEL_LOOP bool EstimateRow(const uint8_t* __restrict in, uint8_t* __restrict out, uint8_t* __restrict unsure,
                                     int32_t count) {
    uint8_t any = 0;
    for (int32_t x = 0; x < count; ++x) {
        const uint32_t sum = in[3 * x] * kBlueUnits + in[3 * x + 1] * kGreenUnits + in[3 * x + 2] * kRedUnits + kHalf;
        const uint8_t g = uint8_t(sum >> 24);
        out[3 * x] = Bytes::blue(g);
        out[3 * x + 1] = Bytes::green(g);
        out[3 * x + 2] = Bytes::red(g);
        const uint8_t near = uint8_t(((sum - kMargin) >> 24) != ((sum + kMargin) >> 24));
        unsure[x] = near;
        any |= near;
    }
    return any != 0;
}

// One row in runs: the estimate for every pixel, then the exact value for the few pixels near a half.
template <typename Bytes> void GrayRow(const uint8_t* __restrict in, uint8_t* __restrict out, int32_t width) {
    uint8_t unsure[kRun];
    for (int32_t start = 0; start < width; start += kRun) {
        const int32_t count = std::min(kRun, width - start);
        const uint8_t* pixels = in + 3 * start;
        uint8_t* target = out + 3 * start;
        if (EstimateRow<Bytes>(pixels, target, unsure, count)) {
            for (int32_t x = 0; x < count; ++x) {
                if (unsure[x] != 0) {
                    const uint8_t g = GrayValueExact(pixels[3 * x + 2], pixels[3 * x + 1], pixels[3 * x]);
                    target[3 * x] = Bytes::blue(g);
                    target[3 * x + 1] = Bytes::green(g);
                    target[3 * x + 2] = Bytes::red(g);
                }
            }
        }
    }
}

// White when the brightest channel is above limit (-1..255), black otherwise.
LUMIVANE_PIXEL_LOOP
void TwoLevelRow(const uint8_t* __restrict in, uint8_t* __restrict out, int32_t width, int32_t limit) {
    for (int32_t x = 0; x < width; ++x) {
        const int brightest = std::max(std::max(in[3 * x], in[3 * x + 1]), in[3 * x + 2]);
        const uint8_t v = brightest > limit ? 255 : 0;
        out[3 * x] = v;
        out[3 * x + 1] = v;
        out[3 * x + 2] = v;
    }
}

LUMIVANE_PIXEL_LOOP
void NegativeRow(const uint8_t* __restrict in, uint8_t* __restrict out, int32_t width) {
    const int32_t bytes = 3 * width;
    for (int32_t i = 0; i < bytes; ++i) {
        out[i] = static_cast<uint8_t>(~in[i]);
    }
}

} // namespace

BitmapHandle ApplyGrayscale(BitmapHandle handle) {
    return ApplyPerPixel(std::move(handle), [](const uint8_t* in, uint8_t* out, int32_t width) {
        GrayRow<GrayscaleBytes>(in, out, width);
    });
}

BitmapHandle ApplySepia(BitmapHandle handle) {
    return ApplyPerPixel(std::move(handle),
                         [](const uint8_t* in, uint8_t* out, int32_t width) { GrayRow<SepiaBytes>(in, out, width); });
}

BitmapHandle ApplyOceanBlue(BitmapHandle handle) {
    return ApplyPerPixel(std::move(handle), [](const uint8_t* in, uint8_t* out, int32_t width) {
        GrayRow<OceanBlueBytes>(in, out, width);
    });
}

BitmapHandle ApplyTwoLevel(BitmapHandle handle, int32_t threshold) {
    // Channels are 0..255: a threshold below 0 passes every pixel, one of 255 or more none.
    const int32_t limit = std::clamp<int32_t>(threshold, -1, 255);
    return ApplyPerPixel(std::move(handle), [limit](const uint8_t* in, uint8_t* out, int32_t width) {
        TwoLevelRow(in, out, width, limit);
    });
}

BitmapHandle ApplyNegative(BitmapHandle handle) {
    return ApplyPerPixel(std::move(handle), NegativeRow);
}

} // namespace lumivane
