#include <algorithm>
#include <vector>

#include "lumivane/EffectBass.h"
#include "lumivane/Error.h"
#include "lumivane/ImageEffects.h"

namespace lumivane {

namespace {

class DivisionByZero : public std::exception {
public:
    const char* what() const noexcept override { return "division by zero"; }
};

// sum / divisor truncated toward zero, through a multiplication. |sum| < 2^27 and divisor <= 255, so
// the product is within 2^-25 of the quotient, while a quotient that is not whole lies at least 1/255
// from the nearest whole number; the nudge of 2^-12 away from zero therefore never crosses a whole
// number and puts exact quotients safely past theirs.
struct Divider {
    double reciprocal;
    int32_t bias;
    uint8_t operator()(int32_t sum) const {
        const double nudge = sum >= 0 ? 0x1p-12 : -0x1p-12;
        const int32_t quotient = static_cast<int32_t>(sum * reciprocal + nudge);
        return ClampByte(quotient + bias);
    }
};

} // namespace

BitmapHandle ApplyConvolution3x3(BitmapHandle handle, ConvolutionKernel kernel, uint8_t divisor, uint8_t bias) {
    WorkBitmap source;
    source.Attach(std::move(handle));
    WorkBitmap destination;
    PrepareEffectTarget(source, destination);
    const int32_t height = source.height();
    const int32_t width = source.width();
    std::vector<const uint8_t*> rows(static_cast<std::size_t>(height)); // failures here reach the caller
    try {
        for (int32_t y = 0; y < height; ++y) {
            rows[y] = source.scanLine(y);
        }
        if (divisor == 0) {
            throw DivisionByZero();
        }
        const Divider divide{1.0 / divisor, bias};
        const int32_t k0 = kernel[0], k1 = kernel[1], k2 = kernel[2];
        const int32_t k3 = kernel[3], k4 = kernel[4], k5 = kernel[5];
        const int32_t k6 = kernel[6], k7 = kernel[7], k8 = kernel[8];
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* up = rows[std::max(y - 1, 0)];
            const uint8_t* mid = rows[y];
            const uint8_t* down = rows[std::min(y + 1, height - 1)];
            uint8_t* out = destination.scanLine(y);
            // The first and last columns, whose missing neighbours repeat the border.
            auto edgePixel = [&](int32_t x) {
                const int32_t l = 3 * std::max(x - 1, 0);
                const int32_t c = 3 * x;
                const int32_t r = 3 * std::min(x + 1, width - 1);
                for (int ch = 0; ch < 3; ++ch) {
                    const int32_t sum = k0 * up[l + ch] + k1 * up[c + ch] + k2 * up[r + ch] + k3 * mid[l + ch] +
                                        k4 * mid[c + ch] + k5 * mid[r + ch] + k6 * down[l + ch] + k7 * down[c + ch] +
                                        k8 * down[r + ch];
                    out[c + ch] = divide(sum);
                }
            };
            edgePixel(0);
            // Inside the row every byte has both neighbours 3 bytes away: one flat loop over bytes.
            const int32_t end = 3 * (width - 1);
            for (int32_t i = 3; i < end; ++i) {
                const int32_t sum = k0 * up[i - 3] + k1 * up[i] + k2 * up[i + 3] + k3 * mid[i - 3] + k4 * mid[i] +
                                    k5 * mid[i + 3] + k6 * down[i - 3] + k7 * down[i] + k8 * down[i + 3];
                out[i] = divide(sum);
            }
            if (width > 1) {
                edgePixel(width - 1);
            }
        }
        return destination.Detach();
    } catch (const std::exception&) {
        return source.Detach();
    }
}

BitmapHandle ApplyJaggedMosaic(BitmapHandle handle) {
    WorkBitmap source;
    source.Attach(std::move(handle));
    if (source.width() < 6 || source.height() < 6) {
        return source.Detach();
    }
    source.setPixelFormat(PixelFormat::pf24bit);
    WorkBitmap destination;
    destination.assign(source);
    const int32_t height = source.height();
    const int32_t width = source.width();
    std::vector<uint8_t*> rows(static_cast<std::size_t>(height)); // failures here reach the caller
    try {
        for (int32_t y = 0; y < height; ++y) {
            rows[y] = destination.scanLine(y);
        }
        for (int32_t i = 0; i < height / 5; ++i) {
            const uint8_t* anchors = source.scanLine(5 * i);
            for (int32_t j = 0; j < width / 5; ++j) {
                const uint8_t* colour = anchors + 15 * j;
                for (int32_t k = 1; k <= 5; ++k) {
                    uint8_t* row = rows[std::min(5 * i + k, height - 1)];
                    for (int32_t l = 1; l <= 3; ++l) {
                        uint8_t* pixel = row + 3 * std::min(5 * j + k + l, width - 1);
                        pixel[0] = colour[0];
                        pixel[1] = colour[1];
                        pixel[2] = colour[2];
                    }
                }
            }
        }
        return destination.Detach();
    } catch (const std::exception&) {
        return source.Detach();
    }
}

BitmapHandle ApplyEmboss(BitmapHandle handle) {
    return RunEffectFrame(std::move(handle), [](WorkBitmap& source, WorkBitmap& destination) {
        const int32_t height = source.height();
        const int32_t width = source.width();
        auto relief = [](const uint8_t* pixel, const uint8_t* neighbour) {
            const int32_t a = (pixel[0] + pixel[1] + pixel[2]) / 3;
            const int32_t b = (neighbour[0] + neighbour[1] + neighbour[2]) / 3;
            return ClampByte(b - a + 128);
        };
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* current = source.scanLine(y);
            const uint8_t* next = source.scanLine(std::min(y + 1, height - 1));
            uint8_t* out = destination.scanLine(y);
            for (int32_t x = 0; x + 1 < width; ++x) {
                const uint8_t v = relief(current + 3 * x, next + 3 * x + 3);
                out[3 * x] = v;
                out[3 * x + 1] = v;
                out[3 * x + 2] = v;
            }
            if (width > 0) {
                const int32_t x = width - 1;
                const uint8_t v = relief(current + 3 * x, next + 3 * x);
                out[3 * x] = v;
                out[3 * x + 1] = v;
                out[3 * x + 2] = v;
            }
        }
    });
}

} // namespace lumivane
