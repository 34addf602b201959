#pragma once

#include <cstdint>
#include <exception>
#include <utility>

#include "lumivane/Bitmap.h"

namespace lumivane {

// 255 when value >= 255, 0 when value <= 0, otherwise value.
constexpr uint8_t ClampByte(int32_t value) {
    return value >= 255 ? uint8_t{255} : value <= 0 ? uint8_t{0} : static_cast<uint8_t>(value);
}

// The widest vector instructions the hand-written pixel loops use: the best the processor offers,
// unless lowered. Lowering it lets the tests check every path on one machine; results are identical.
enum class VectorLevel { Portable = 0, Avx2 = 1, Avx512 = 2 };
void LimitVectorLevel(VectorLevel level);
VectorLevel VectorLevelInUse();

// Makes source 24-bit (converting its image) and destination a 24-bit image of source's size whose
// pixels the effect then writes.
void PrepareEffectTarget(WorkBitmap& source, WorkBitmap& destination);

// The gray value of a pixel: the nearest integer (halves to even) to 0.289 R + 0.586 G + 0.114 B,
// evaluated as x87 extended arithmetic does it (64-bit significands, each weight the nearest such value
// to its decimal, every product and sum rounded to nearest-even, red and green added first). Exact on
// every compiler and processor: tables of the rounded products in fixed point decide every pixel
// whose sum is not within a few 2^-24 of a half, and integer arithmetic decides the others.
struct GrayTables {
    uint32_t red[256]; // each: floor(rounded product * 2^24)
    uint32_t green[256];
    uint32_t blue[256];
};
extern const GrayTables kGrayTables;
uint8_t GrayValueExact(uint8_t red, uint8_t green, uint8_t blue);

inline uint8_t GrayValue(uint8_t red, uint8_t green, uint8_t blue) {
    // The true sum * 2^24 lies in [sum, sum + 3); decide when no half lies in [sum - 1, sum + 4].
    const uint32_t sum = kGrayTables.red[red] + kGrayTables.green[green] + kGrayTables.blue[blue];
    const uint32_t low = sum + (1u << 23) - 1;
    const uint32_t high = sum + (1u << 23) + 4;
    if ((low >> 24) == (high >> 24)) [[likely]] {
        return static_cast<uint8_t>(high >> 24);
    }
    return GrayValueExact(red, green, blue);
}

// The frame every effect but the jagged mosaic runs in. The source takes the input handle, the
// destination is prepared by PrepareEffectTarget (failures up to here reach the caller, and both
// bitmaps release what they hold), then process(source, destination) runs. On success the
// destination's handle is the result; when process throws, the source's handle is (the input in its
// 24-bit form, unprocessed) and nothing is reported. The bitmap not detached destroys its image.
template <typename Process> BitmapHandle RunEffectFrame(BitmapHandle input, Process&& process) {
    WorkBitmap source;
    source.Attach(std::move(input));
    WorkBitmap destination;
    PrepareEffectTarget(source, destination);
    try {
        process(source, destination);
        return destination.Detach();
    } catch (const std::exception&) {
        return source.Detach();
    }
}

} // namespace lumivane
