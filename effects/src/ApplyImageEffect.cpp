/*
 * Maps an effect index (1 to 8) to one image effect, passing the bitmap handle through; any other
 * index returns the handle unchanged.
 */
#include "lumivane/ImageEffects.h"

namespace lumivane {

BitmapHandle ApplyImageEffect(BitmapHandle handle, int32_t index) {
    switch (index) {
    case 1:
        return ApplyGrayscale(std::move(handle));
    case 2:
        return ApplyTwoLevel(std::move(handle), 128);
    case 3:
        return ApplySepia(std::move(handle));
    case 4:
        return ApplyOceanBlue(std::move(handle));
    case 5:
        // With every weight 1 and divisor 9, each output byte is the rounded-down mean of its 3 x
        // 3 neighbourhood.
        return ApplyConvolution3x3(std::move(handle), {1, 1, 1, 1, 1, 1, 1, 1, 1}, 9, 0);
    case 6:
        return ApplyJaggedMosaic(std::move(handle));
    case 7:
        return ApplyEmboss(std::move(handle));
    case 8:
        return ApplyNegative(std::move(handle));
    default:
        return handle;
    }
}

} // namespace lumivane
