#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "Vectorize.h"
#include "lumivane/EffectBass.h"
#include "lumivane/Error.h"
#include "lumivane/ImageEffects.h"

namespace lumivane {

namespace {

class DivisionByZero : public std::exception {
public:
    const char* what() const noexcept override { return "division by zero"; }
};

// Sums of one output row, byte by byte: out[i] = sum over the 3 x 3 neighbourhood of the byte at i.
// Inside the row every byte has both neighbours 3 bytes away, so this is one flat loop that the
// compiler vectorises; Sum is int16_t when the kernel's sums cannot leave its range.
template <typename Sum>
LUMIVANE_PIXEL_LOOP void RowSums(const uint8_t* __restrict up, const uint8_t* __restrict mid,
                                 const uint8_t* __restrict down, const ConvolutionKernel& kernel, int32_t begin,
                                 int32_t end, Sum* __restrict sums) {
    const Sum k0 = Sum(kernel[0]), k1 = Sum(kernel[1]), k2 = Sum(kernel[2]);
    const Sum k3 = Sum(kernel[3]), k4 = Sum(kernel[4]), k5 = Sum(kernel[5]);
    const Sum k6 = Sum(kernel[6]), k7 = Sum(kernel[7]), k8 = Sum(kernel[8]);
    for (int32_t i = begin; i < end; ++i) {
        sums[i] = Sum(k0 * up[i - 3] + k1 * up[i] + k2 * up[i + 3] + k3 * mid[i - 3] + k4 * mid[i] + k5 * mid[i + 3] +
                      k6 * down[i - 3] + k7 * down[i] + k8 * down[i + 3]);
    }
}

// quotient = sum / divisor for sums 0..32767 as a multiplication: (sum * multiplier) >> (16 + shift),
// which the compiler turns into 16-bit multiply-high instructions.
LUMIVANE_PIXEL_LOOP
void DivideRow(const int16_t* __restrict sums, int32_t begin, int32_t end, uint16_t multiplier, int shift,
               uint16_t bias, uint8_t* __restrict out) {
    for (int32_t i = begin; i < end; ++i) {
        const uint16_t quotient = uint16_t((uint32_t(uint16_t(sums[i])) * multiplier) >> 16) >> shift;
        const uint16_t value = uint16_t(quotient + bias);
        out[i] = uint8_t(value > 255 ? 255 : value);
    }
}

// Turns channel sums into output bytes: divided toward zero, biased, clamped. Kernels whose sums are
// never negative and fit in 16 bits (the blur's) divide by a multiplication checked at set-up against
// every possible sum; other kernels whose sums span a modest range use a table of every result; the
// rest divide.
class SumToByte {
public:
    SumToByte(const ConvolutionKernel& kernel, int32_t divisor, int32_t bias) : m_divisor(divisor), m_bias(bias) {
        for (int16_t k : kernel) {
            (k < 0 ? m_min : m_max) += 255 * int32_t{k};
        }
        if (m_min == 0 && m_max <= 32767 && FindMultiplier(divisor)) {
            return;
        }
        if (m_max - m_min < kMaxTable) {
            m_table.resize(std::size_t(m_max - m_min + 1));
            for (int32_t sum = m_min; sum <= m_max; ++sum) {
                m_table[std::size_t(sum - m_min)] = ClampByte(sum / divisor + bias);
            }
        }
    }
    bool fitsInt16() const { return m_min >= -32768 && m_max <= 32767; }
    uint8_t operator()(int32_t sum) const {
        return m_table.empty() ? ClampByte(sum / m_divisor + m_bias) : m_table[std::size_t(sum - m_min)];
    }

    template <typename Sum>
    void convert(const Sum* __restrict sums, int32_t begin, int32_t end, uint8_t* __restrict out) const {
        if constexpr (sizeof(Sum) == 2) {
            if (m_multiplier != 0) {
                DivideRow(sums, begin, end, m_multiplier, m_shift, uint16_t(m_bias), out);
                return;
            }
        }
        if (m_table.empty()) {
            for (int32_t i = begin; i < end; ++i) {
                out[i] = ClampByte(sums[i] / m_divisor + m_bias);
            }
            return;
        }
        const uint8_t* table = m_table.data() - m_min;
        for (int32_t i = begin; i < end; ++i) {
            out[i] = table[sums[i]];
        }
    }

private:
    bool FindMultiplier(int32_t divisor) {
        for (int shift = 0; shift < 16; ++shift) {
            const uint32_t multiplier = ((uint32_t{1} << (16 + shift)) + uint32_t(divisor) - 1) / uint32_t(divisor);
            if (multiplier > 0xFFFF) {
                break;
            }
            bool exact = true;
            for (int32_t sum = 0; sum <= m_max && exact; ++sum) {
                exact = ((uint32_t(sum) * multiplier) >> (16 + shift)) == uint32_t(sum / divisor);
            }
            if (exact) {
                m_multiplier = uint16_t(multiplier);
                m_shift = shift;
                return true;
            }
        }
        return false;
    }
    static constexpr int32_t kMaxTable = 1 << 18;
    int32_t m_divisor;
    int32_t m_bias;
    int32_t m_min = 0;
    int32_t m_max = 0;
    uint16_t m_multiplier = 0; // 0: no multiplier found
    int m_shift = 0;
    std::vector<uint8_t> m_table;
};

template <typename Sum>
void Convolve(const std::vector<const uint8_t*>& rows, WorkBitmap& destination, int32_t width,
              const ConvolutionKernel& kernel, const SumToByte& toByte, std::vector<int32_t>& scratch) {
    const int32_t height = int32_t(rows.size());
    Sum* sums = reinterpret_cast<Sum*>(scratch.data());
    const int32_t end = 3 * (width - 1);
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
                const int32_t sum = kernel[0] * up[l + ch] + kernel[1] * up[c + ch] + kernel[2] * up[r + ch] +
                                    kernel[3] * mid[l + ch] + kernel[4] * mid[c + ch] + kernel[5] * mid[r + ch] +
                                    kernel[6] * down[l + ch] + kernel[7] * down[c + ch] + kernel[8] * down[r + ch];
                out[c + ch] = toByte(sum);
            }
        };
        edgePixel(0);
        if (end > 3) {
            RowSums<Sum>(up, mid, down, kernel, 3, end, sums);
            toByte.convert(sums, 3, end, out);
        }
        if (width > 1) {
            edgePixel(width - 1);
        }
    }
}

} // namespace

BitmapHandle ApplyConvolution3x3(BitmapHandle handle, ConvolutionKernel kernel, uint8_t divisor, uint8_t bias) {
    WorkBitmap source;
    source.Attach(std::move(handle));
    WorkBitmap destination;
    PrepareEffectTarget(source, destination);
    const int32_t height = source.height();
    const int32_t width = source.width();
    // Allocated before failures are caught: a failure here reaches the caller.
    std::vector<const uint8_t*> rows(static_cast<std::size_t>(height));
    std::vector<int32_t> scratch(3 * static_cast<std::size_t>(width)); // one row of sums
    try {
        for (int32_t y = 0; y < height; ++y) {
            rows[y] = source.scanLine(y);
        }
        if (divisor == 0) {
            throw DivisionByZero();
        }
        const SumToByte toByte(kernel, divisor, bias);
        if (toByte.fitsInt16()) {
            Convolve<int16_t>(rows, destination, width, kernel, toByte, scratch);
        } else {
            Convolve<int32_t>(rows, destination, width, kernel, toByte, scratch);
        }
        return destination.Detach();
    } catch (const std::exception&) {
        return source.Detach();
    }
}

#if LUMIVANE_X86_AVX2
namespace {

// Four cells' bands per step: byte 15c + t (t < 9) of the step's 60 painted bytes is byte t % 3 of
// cell c's anchor; bytes 15c + 9 .. 15c + 14 keep the source's pixels.
constexpr std::array<int8_t, 64> MakeBandPick() {
    std::array<int8_t, 64> b{};
    for (int i = 0; i < 60; ++i) {
        b[i] = i % 15 < 9 ? int8_t(15 * (i / 15) + i % 15 % 3) : 0;
    }
    return b;
}
constexpr uint64_t MakeBandMask() {
    uint64_t m = 0;
    for (int i = 0; i < 60; ++i) {
        m |= i % 15 < 9 ? uint64_t{1} << i : 0;
    }
    return m;
}
constexpr std::array<int8_t, 64> kBandPick = MakeBandPick();
constexpr uint64_t kBandMask = MakeBandMask();

bool HasAvx512Vbmi() {
    return VectorLevelInUse() >= VectorLevel::Avx512;
}

// Paints the bands of cells 0, 1, ... four at a time while all four end inside the row and 64 anchor
// bytes can be read; returns the number of cells painted.
LUMIVANE_AVX512 int32_t PaintBandsAvx512(uint8_t* __restrict row, const uint8_t* __restrict anchors, int32_t k,
                                         int32_t cells, int32_t width) {
    const __m512i pick = _mm512_loadu_si512(kBandPick.data());
    int32_t j = 0;
    for (; j + 4 <= cells && 5 * (j + 3) + k + 3 <= width - 1 && 15 * j + 64 <= 3 * width; j += 4) {
        const __m512i colours = _mm512_loadu_si512(anchors + 15 * j);
        _mm512_mask_storeu_epi8(row + 3 * (5 * j + k + 1), kBandMask,
                                _mm512_maskz_permutexvar_epi8(~__mmask64{0}, pick, colours));
    }
    return j;
}

} // namespace
#endif

// Paints, on one destination row, row offset k (1..5) of the bands of every cell of one cell row.
void PaintBands(uint8_t* __restrict row, const uint8_t* __restrict anchors, int32_t k, int32_t width) {
    const int32_t cells = width / 5;
    int32_t j = 0;
#if LUMIVANE_X86_AVX2
    if (HasAvx512Vbmi()) {
        j = PaintBandsAvx512(row, anchors, k, cells, width);
    }
#endif
    // Bands that end inside the row: three whole pixels side by side.
    for (; j < cells && 5 * j + k + 3 <= width - 1; ++j) {
        const uint8_t* colour = anchors + 15 * j;
        uint8_t band[9] = {colour[0], colour[1], colour[2], colour[0], colour[1],
                           colour[2], colour[0], colour[1], colour[2]};
        std::memcpy(row + 3 * (5 * j + k + 1), band, sizeof band);
    }
    // The rest fold onto the last column.
    for (; j < cells; ++j) {
        const uint8_t* colour = anchors + 15 * j;
        for (int32_t l = 1; l <= 3; ++l) {
            uint8_t* pixel = row + 3 * std::min(5 * j + k + l, width - 1);
            pixel[0] = colour[0];
            pixel[1] = colour[1];
            pixel[2] = colour[2];
        }
    }
}

BitmapHandle ApplyJaggedMosaic(BitmapHandle handle) {
    WorkBitmap source;
    source.Attach(std::move(handle));
    if (source.width() < 6 || source.height() < 6) {
        return source.Detach();
    }
    // The destination starts as the source's copy. It is made one row at a time, each row painted as
    // soon as it is copied while it is still in the cache; the bands of different cells never share a
    // pixel and take their colours from the source, so the order of painting changes nothing.
    WorkBitmap destination;
    PrepareEffectTarget(source, destination);
    const int32_t height = source.height();
    const int32_t width = source.width();
    const int32_t cellRows = height / 5;
    std::vector<uint8_t*> rows(static_cast<std::size_t>(height)); // failures here reach the caller
    try {
        for (int32_t y = 0; y < height; ++y) {
            rows[y] = destination.scanLine(y);
        }
        int32_t anchorRow = -1;
        const uint8_t* anchors = nullptr;
        auto anchorsOf = [&](int32_t i) { // fetched once per cell row
            if (anchorRow != i) {
                anchors = source.scanLine(5 * i);
                anchorRow = i;
            }
            return anchors;
        };
        for (int32_t y = 0; y < height; ++y) {
            std::memcpy(rows[y], source.scanLine(y), 3 * std::size_t(width));
            // Row y holds offset k = y - 5i of cell row i = (y - 1) / 5 ...
            const int32_t i = (y - 1) / 5;
            if (y >= 1 && i < cellRows) {
                PaintBands(rows[y], anchorsOf(i), y - 5 * i, width);
            }
            // ... and the last row also the offsets of the last cell row that fold onto it.
            if (y == height - 1) {
                for (int32_t k = 1; k <= 5; ++k) {
                    if (5 * (cellRows - 1) + k > height - 1) {
                        PaintBands(rows[y], anchorsOf(cellRows - 1), k, width);
                    }
                }
            }
        }
        return destination.Detach();
    } catch (const std::exception&) {
        return source.Detach();
    }
}

namespace {

constexpr int32_t kEmbossRun = 512; // pixels per run: the brightness values of a run fit on the stack

// Brightness of each pixel: (blue + green + red) / 3, rounded down.
LUMIVANE_PIXEL_LOOP
void Brightness(const uint8_t* __restrict in, int16_t* __restrict brightness, int32_t count) {
    for (int32_t x = 0; x < count; ++x) {
        brightness[x] = int16_t((in[3 * x] + in[3 * x + 1] + in[3 * x + 2]) / 3);
    }
}

// Gray 128 + (neighbour - pixel), limited to 0..255, in all three bytes.
LUMIVANE_PIXEL_LOOP
void Relief(const int16_t* __restrict pixel, const int16_t* __restrict neighbour, uint8_t* __restrict out,
            int32_t count) {
    for (int32_t x = 0; x < count; ++x) {
        const int v = std::clamp(neighbour[x] - pixel[x] + 128, 0, 255);
        out[3 * x] = uint8_t(v);
        out[3 * x + 1] = uint8_t(v);
        out[3 * x + 2] = uint8_t(v);
    }
}

} // namespace

BitmapHandle ApplyEmboss(BitmapHandle handle) {
    return RunEffectFrame(std::move(handle), [](WorkBitmap& source, WorkBitmap& destination) {
        const int32_t height = source.height();
        const int32_t width = source.width();
        int16_t pixel[kEmbossRun];
        int16_t neighbour[kEmbossRun];
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* current = source.scanLine(y);
            const uint8_t* next = source.scanLine(std::min(y + 1, height - 1));
            uint8_t* out = destination.scanLine(y);
            for (int32_t start = 0; start < width; start += kEmbossRun) {
                const int32_t count = std::min(kEmbossRun, width - start);
                Brightness(current + 3 * start, pixel, count);
                // The neighbours are the next row's columns start + 1 .. start + count; past the last
                // column the last column itself.
                const int32_t inside = std::min(count, width - 1 - start);
                Brightness(next + 3 * (start + 1), neighbour, inside);
                if (inside < count) {
                    Brightness(next + 3 * (width - 1), neighbour + count - 1, 1);
                }
                Relief(pixel, neighbour, out + 3 * start, count);
            }
        }
    });
}

} // namespace lumivane
