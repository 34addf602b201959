#pragma once

#include <array>
#include <cstdint>

#include "lumivane/Bitmap.h"

namespace lumivane {

// Every operation takes ownership of the handle passed in and returns a handle that the caller owns
// (possibly the same one). The result has the input's size and 24 bits per pixel (except a jagged
// mosaic of an image smaller than 6 x 6, returned as it came). A failure while processing returns the
// input unprocessed in its 24-bit form; failures while preparing the bitmaps are thrown.

BitmapHandle ApplyGrayscale(BitmapHandle handle);
BitmapHandle ApplySepia(BitmapHandle handle);
BitmapHandle ApplyOceanBlue(BitmapHandle handle);
// A pixel becomes white when any channel is greater than threshold, black otherwise.
BitmapHandle ApplyTwoLevel(BitmapHandle handle, int32_t threshold);
BitmapHandle ApplyNegative(BitmapHandle handle);

// Kernel weights in row-major order: 0-2 the row above (left, centre, right), 3-5 the pixel's row,
// 6-8 the row below. Each channel: sum of weight * byte over the 3 x 3 neighbourhood (borders
// repeated), divided by divisor truncating toward zero, plus bias, clamped to 0..255. A divisor of 0
// returns the input unprocessed.
using ConvolutionKernel = std::array<int16_t, 9>;
BitmapHandle ApplyConvolution3x3(BitmapHandle handle, ConvolutionKernel kernel, uint8_t divisor, uint8_t bias);

// Slanted bands three pixels wide in the colours of the anchors of a 5 x 5 grid.
BitmapHandle ApplyJaggedMosaic(BitmapHandle handle);
// Gray relief from the brightness difference between each pixel and its lower-right neighbour.
BitmapHandle ApplyEmboss(BitmapHandle handle);

// The effect of the effect list's item index: 1 grayscale, 2 two-level (threshold 128), 3 sepia,
// 4 ocean blue, 5 blur (weights 1, divisor 9, bias 0), 6 jagged mosaic, 7 emboss, 8 negative. Any
// other index (0, -1, above 8) returns the handle untouched.
BitmapHandle ApplyImageEffect(BitmapHandle handle, int32_t index);

} // namespace lumivane
