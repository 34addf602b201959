#include <algorithm>
#include <array>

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

#if LUMIVANE_X86_AVX2
// The same 16 bytes in both lanes.
LUMIVANE_AVX2 inline __m256i BothLanes(const int8_t (&b)[16]) {
    const __m128i lane = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    return _mm256_broadcastsi128_si256(lane);
}

// Constants at the blue or the red byte of each of the four pixels.
constexpr int8_t kBlue30[16] = {30, 0, 0, 30, 0, 0, 30, 0, 0, 30, 0, 0, 0, 0, 0, 0};
constexpr int8_t kRed30[16] = {0, 0, 30, 0, 0, 30, 0, 0, 30, 0, 0, 30, 0, 0, 0, 0};
constexpr int8_t kBlue255[16] = {-1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, 0, 0, 0, 0};

// 64 bytes for the AVX-512 loops, whose sixteen pixels fill bytes 0..47.
using Bytes64 = std::array<int8_t, 64>;
LUMIVANE_AVX512 inline __m512i Load64(const Bytes64& b) {
    return _mm512_loadu_si512(b.data());
}

// value at channel c (0 blue, 1 green, 2 red) of each of the sixteen pixels, 0 elsewhere.
constexpr Bytes64 AtChannel(int c, int8_t value) {
    Bytes64 b{};
    for (int k = 0; k < 16; ++k) {
        b[3 * k + c] = value;
    }
    return b;
}
constexpr Bytes64 kBlue30x16 = AtChannel(0, 30);
constexpr Bytes64 kRed30x16 = AtChannel(2, 30);
constexpr Bytes64 kBlue255x16 = AtChannel(0, -1);
#endif

// The output pixels of gray value g for grayscale, sepia and ocean blue; with AVX2, also those of eight
// pixels at a time from their gray bytes.
struct GrayscaleBytes {
    static uint8_t blue(uint8_t g) { return g; }
    static uint8_t green(uint8_t g) { return g; }
    static uint8_t red(uint8_t g) { return g; }
#if LUMIVANE_X86_AVX2
    LUMIVANE_AVX2 static __m256i vector(__m256i gray) {
        return gray;
    }
    LUMIVANE_AVX512 static __m512i vector512(__m512i gray) {
        return gray;
    }
#endif
};
struct SepiaBytes { // blue g - 30 and red g + 30, each clamped to a byte
    static uint8_t blue(uint8_t g) { return uint8_t(g - std::min<uint8_t>(g, 30)); }
    static uint8_t green(uint8_t g) { return g; }
    static uint8_t red(uint8_t g) { return uint8_t(g + std::min<uint8_t>(uint8_t(255 - g), 30)); }
#if LUMIVANE_X86_AVX2
    LUMIVANE_AVX2 static __m256i vector(__m256i gray) {
        return _mm256_adds_epu8(_mm256_subs_epu8(gray, BothLanes(kBlue30)), BothLanes(kRed30));
    }
    LUMIVANE_AVX512 static __m512i vector512(__m512i gray) {
        return _mm512_adds_epu8(_mm512_subs_epu8(gray, Load64(kBlue30x16)), Load64(kRed30x16));
    }
#endif
};
struct OceanBlueBytes {
    static uint8_t blue(uint8_t) { return 255; }
    static uint8_t green(uint8_t g) { return g; }
    static uint8_t red(uint8_t g) { return g; }
#if LUMIVANE_X86_AVX2
    LUMIVANE_AVX2 static __m256i vector(__m256i gray) {
        return _mm256_or_si256(gray, BothLanes(kBlue255));
    }
    LUMIVANE_AVX512 static __m512i vector512(__m512i gray) {
        return _mm512_or_si512(gray, Load64(kBlue255x16));
    }
#endif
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

#if LUMIVANE_X86_AVX2
// ---- AVX2 rows, chosen at run time ----
//
// Eight pixels per step: bytes 0..15 and 12..27 of the step's 24 go into the two 128-bit lanes, so
// each lane holds four whole pixels in its bytes 0..11. Each lane is written back as 16 bytes, the
// high lane 12 bytes after the low one: a step writes 4 bytes past its pixels, which the next step
// or the row's tail writes again. Steps therefore run while 28 bytes remain; the tail is scalar.
constexpr int32_t kAvx2Step = 8;
constexpr int32_t kPrefetchAhead = 1024;
constexpr int32_t kAvx2Reach = 10; // pixels that must remain for a step (28 bytes, rounded up)

LUMIVANE_AVX2 inline __m256i LoadEightPixels(const uint8_t* p) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12)), 1);
}

LUMIVANE_AVX2 inline void StoreEightPixels(uint8_t* p, __m256i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 12), _mm256_extracti128_si256(v, 1));
}

// Per-lane byte shuffles (-1 gives 0): one channel of each pixel into the low byte of its 32-bit lane,
// and byte 3 (the gray value, above the fraction) of each 32-bit lane into its pixel's three bytes.
constexpr int8_t kPickBlue[16] = {0, -1, -1, -1, 3, -1, -1, -1, 6, -1, -1, -1, 9, -1, -1, -1};
constexpr int8_t kPickGreen[16] = {1, -1, -1, -1, 4, -1, -1, -1, 7, -1, -1, -1, 10, -1, -1, -1};
constexpr int8_t kPickRed[16] = {2, -1, -1, -1, 5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1};
constexpr int8_t kSpreadGray[16] = {3, 3, 3, 7, 7, 7, 11, 11, 11, 15, 15, 15, -1, -1, -1, -1};
// Byte 0 of each pixel (its brightest channel, for two-level) into its three bytes.
constexpr int8_t kSpreadFirst[16] = {0, 0, 0, 3, 3, 3, 6, 6, 6, 9, 9, 9, -1, -1, -1, -1};

// Redoes exactly the pixels a run of steps marked too near a half: bit k of near[i] is pixel
// start + i * step + k.
template <typename Bytes, typename Mask>
void RedoNearPixels(const uint8_t* __restrict in, uint8_t* __restrict out, int32_t start, const Mask* near,
                    int32_t steps, int32_t step) {
    for (int32_t i = 0; i < steps; ++i) {
        for (int32_t k = 0; near[i] != 0 && k < step; ++k) {
            if ((near[i] >> k) & 1) {
                const int32_t p = start + step * i + k;
                const uint8_t g = GrayValueExact(in[3 * p + 2], in[3 * p + 1], in[3 * p]);
                out[3 * p] = Bytes::blue(g);
                out[3 * p + 1] = Bytes::green(g);
                out[3 * p + 2] = Bytes::red(g);
            }
        }
    }
}

// The same estimate as EstimateRow, in runs of kRun pixels: each step notes which of its pixels lie too
// near a half, and after the run those few are redone exactly (the step loop calls nothing, so its
// constants stay in registers).
template <typename Bytes>
LUMIVANE_AVX2 void GrayRowAvx2(const uint8_t* __restrict in, uint8_t* __restrict out, int32_t width) {
    const __m256i pickBlue = BothLanes(kPickBlue);
    const __m256i pickGreen = BothLanes(kPickGreen);
    const __m256i pickRed = BothLanes(kPickRed);
    const __m256i spread = BothLanes(kSpreadGray);
    const __m256i blueUnits = _mm256_set1_epi32(int32_t(kBlueUnits));
    const __m256i greenUnits = _mm256_set1_epi32(int32_t(kGreenUnits));
    const __m256i redUnits = _mm256_set1_epi32(int32_t(kRedUnits));
    const __m256i half = _mm256_set1_epi32(int32_t(kHalf));
    const __m256i margin = _mm256_set1_epi32(int32_t(kMargin));
    const __m256i fraction = _mm256_set1_epi32(0xFFFFFF);
    const __m256i twoMargins = _mm256_set1_epi32(int32_t(2 * kMargin));
    uint8_t near[kRun / kAvx2Step]; // per step: bit k set when pixel k is too near a half
    int32_t x = 0;
    while (x + kAvx2Reach <= width) {
        const int32_t start = x;
        const int32_t steps = std::min<int32_t>(kRun / kAvx2Step, (width - kAvx2Reach - x) / kAvx2Step + 1);
        int any = 0;
        for (int32_t i = 0; i < steps; ++i, x += kAvx2Step) {
            _mm_prefetch(reinterpret_cast<const char*>(in + 3 * x + kPrefetchAhead), _MM_HINT_T0);
            const __m256i pixels = LoadEightPixels(in + 3 * x);
            const __m256i blue = _mm256_mullo_epi32(_mm256_shuffle_epi8(pixels, pickBlue), blueUnits);
            const __m256i green = _mm256_mullo_epi32(_mm256_shuffle_epi8(pixels, pickGreen), greenUnits);
            const __m256i red = _mm256_mullo_epi32(_mm256_shuffle_epi8(pixels, pickRed), redUnits);
            const __m256i sum = _mm256_add_epi32(_mm256_add_epi32(blue, green), _mm256_add_epi32(red, half));
            StoreEightPixels(out + 3 * x, Bytes::vector(_mm256_shuffle_epi8(sum, spread)));
            // Near a half when [sum - margin, sum + margin] holds a multiple of 2^24 (sum < 2^32 - margin).
            const __m256i above = _mm256_and_si256(_mm256_add_epi32(sum, margin), fraction);
            const int mask = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(twoMargins, above)));
            near[i] = static_cast<uint8_t>(mask);
            any |= mask;
        }
        if (any != 0) {
            RedoNearPixels<Bytes>(in, out, start, near, steps, kAvx2Step);
        }
    }
    GrayRow<Bytes>(in + 3 * x, out + 3 * x, width - x);
}

// White when the brightest channel is at least least (1..255), black otherwise.
LUMIVANE_AVX2 void TwoLevelRowAvx2(const uint8_t* __restrict in, uint8_t* __restrict out, int32_t width,
                                   int32_t least) {
    const __m256i spread = BothLanes(kSpreadFirst);
    const __m256i bound = _mm256_set1_epi8(static_cast<char>(least));
    int32_t x = 0;
    for (; x + kAvx2Reach <= width; x += kAvx2Step) {
        _mm_prefetch(reinterpret_cast<const char*>(in + 3 * x + kPrefetchAhead), _MM_HINT_T0);
        const __m256i pixels = LoadEightPixels(in + 3 * x);
        // Byte 3k of each lane: the largest of bytes 3k, 3k + 1 and 3k + 2, pixel k's channels.
        const __m256i brightest =
            _mm256_max_epu8(_mm256_max_epu8(pixels, _mm256_srli_si256(pixels, 1)), _mm256_srli_si256(pixels, 2));
        const __m256i white = _mm256_cmpeq_epi8(_mm256_max_epu8(brightest, bound), brightest);
        StoreEightPixels(out + 3 * x, _mm256_shuffle_epi8(white, spread));
    }
    for (; x < width; ++x) {
        const int brightest = std::max(std::max(in[3 * x], in[3 * x + 1]), in[3 * x + 2]);
        const uint8_t v = brightest >= least ? 255 : 0;
        out[3 * x] = v;
        out[3 * x + 1] = v;
        out[3 * x + 2] = v;
    }
}

// ---- AVX-512 rows (with VBMI byte permutes and VNNI dot products), chosen at run time ----
//
// Sixteen pixels per step: 64 bytes are read and written, the step's 48 and 16 more that the next step
// or the row's tail writes again. Steps run while 64 bytes remain.
constexpr int32_t kAvx512Step = 16;
constexpr int32_t kAvx512Reach = 22; // pixels that must remain for a step (64 bytes, rounded up)

// The weights as three signed byte digits, weight = d2 * 2^16 + d1 * 2^8 + d0, for the bytes blue,
// green, red, green of each 32-bit lane: the dot products of the lane's bytes with the digits then
// give the sum. Green's top digit, 150, is too large for a signed byte and is split over its two bytes.
constexpr int32_t Digits(int8_t blue, int8_t green, int8_t red, int8_t green2) {
    return int32_t(uint32_t(uint8_t(blue)) | uint32_t(uint8_t(green)) << 8 | uint32_t(uint8_t(red)) << 16 |
                   uint32_t(uint8_t(green2)) << 24);
}
constexpr int32_t kDigits2 = Digits(29, 75, 74, 75);
constexpr int32_t kDigits1 = Digits(47, 4, -4, 0);
constexpr int32_t kDigits0 = Digits(27, 25, -25, 0);
static_assert(29 * 65536 + 47 * 256 + 27 == kBlueUnits);
static_assert((75 + 75) * 65536 + 4 * 256 + 25 == kGreenUnits);
static_assert(74 * 65536 - 4 * 256 - 25 == kRedUnits);
static_assert(kHalf % 65536 == 0);

// Byte permutes: pixel k's blue, green, red and green into the four bytes of 32-bit lane k, byte 4k + 3 (the gray value
// above the fraction) into pixel k's three bytes, and channel c of pixel k into each of pixel k's bytes.
constexpr Bytes64 PickPixels() {
    Bytes64 b{};
    for (int k = 0; k < 16; ++k) {
        b[4 * k] = int8_t(3 * k);         // blue
        b[4 * k + 1] = int8_t(3 * k + 1); // green
        b[4 * k + 2] = int8_t(3 * k + 2); // red
        b[4 * k + 3] = int8_t(3 * k + 1); // green again
    }
    return b;
}
constexpr Bytes64 SpreadGray() {
    Bytes64 b{};
    for (int k = 0; k < 16; ++k) {
        b[3 * k] = b[3 * k + 1] = b[3 * k + 2] = int8_t(4 * k + 3);
    }
    return b;
}
constexpr Bytes64 SpreadChannel(int c) {
    Bytes64 b{};
    for (int k = 0; k < 16; ++k) {
        b[3 * k] = b[3 * k + 1] = b[3 * k + 2] = int8_t(3 * k + c);
    }
    return b;
}
constexpr Bytes64 kPickPixels16 = PickPixels();
constexpr Bytes64 kSpreadGray16 = SpreadGray();
constexpr Bytes64 kSpreadBlue16 = SpreadChannel(0);
constexpr Bytes64 kSpreadGreen16 = SpreadChannel(1);
constexpr Bytes64 kSpreadRed16 = SpreadChannel(2);

// Byte i of the result is byte index[i] of v. (The zero-masking form with every byte kept: GCC 12
// warns about the undefined fill value of the plain form.)
LUMIVANE_AVX512 inline __m512i Permute(__m512i index, __m512i v) {
    return _mm512_maskz_permutexvar_epi8(~__mmask64{0}, index, v);
}

// Each 32-bit lane shifted up by 8 bits (the zero-masking form, for the same reason).
LUMIVANE_AVX512 inline __m512i ShiftUpByte(__m512i v) {
    return _mm512_maskz_slli_epi32(~__mmask16{0}, v, 8);
}

template <typename Bytes>
LUMIVANE_AVX512 void GrayRowAvx512(const uint8_t* __restrict in, uint8_t* __restrict out, int32_t width) {
    const __m512i pick = Load64(kPickPixels16);
    const __m512i spread = Load64(kSpreadGray16);
    const __m512i digits2 = _mm512_set1_epi32(kDigits2);
    const __m512i digits1 = _mm512_set1_epi32(kDigits1);
    const __m512i digits0 = _mm512_set1_epi32(kDigits0);
    const __m512i halfHigh = _mm512_set1_epi32(int32_t(kHalf >> 16));
    const __m512i margin = _mm512_set1_epi32(int32_t(kMargin));
    const __m512i fraction = _mm512_set1_epi32(0xFFFFFF);
    const __m512i twoMargins = _mm512_set1_epi32(int32_t(2 * kMargin));
    uint16_t near[kRun / kAvx512Step]; // per step: bit k set when pixel k is too near a half
    int32_t x = 0;
    while (x + kAvx512Reach <= width) {
        const int32_t start = x;
        const int32_t steps = std::min<int32_t>(kRun / kAvx512Step, (width - kAvx512Reach - x) / kAvx512Step + 1);
        int any = 0;
        for (int32_t i = 0; i < steps; ++i, x += kAvx512Step) {
            _mm_prefetch(reinterpret_cast<const char*>(in + 3 * x + kPrefetchAhead), _MM_HINT_T0);
            const __m512i pixels = _mm512_loadu_si512(in + 3 * x);
            // The sum in three rounds of digits, each round's partial sum shifted up by a byte; the
            // arithmetic is modulo 2^32, and the sum itself is below 2^32.
            const __m512i lanes = Permute(pick, pixels);
            __m512i sum = _mm512_dpbusd_epi32(halfHigh, lanes, digits2);
            sum = _mm512_dpbusd_epi32(ShiftUpByte(sum), lanes, digits1);
            sum = _mm512_dpbusd_epi32(ShiftUpByte(sum), lanes, digits0);
            _mm512_storeu_si512(out + 3 * x, Bytes::vector512(Permute(spread, sum)));
            // Near a half when [sum - margin, sum + margin] holds a multiple of 2^24 (sum < 2^32 - margin).
            const __m512i above = _mm512_and_si512(_mm512_add_epi32(sum, margin), fraction);
            const __mmask16 mask = _mm512_cmplt_epu32_mask(above, twoMargins);
            near[i] = static_cast<uint16_t>(mask);
            any |= mask;
        }
        if (any != 0) {
            RedoNearPixels<Bytes>(in, out, start, near, steps, kAvx512Step);
        }
    }
    GrayRow<Bytes>(in + 3 * x, out + 3 * x, width - x);
}

// White when the brightest channel is at least least (1..255), black otherwise.
LUMIVANE_AVX512 void TwoLevelRowAvx512(const uint8_t* __restrict in, uint8_t* __restrict out, int32_t width,
                                       int32_t least) {
    const __m512i spreadBlue = Load64(kSpreadBlue16);
    const __m512i spreadGreen = Load64(kSpreadGreen16);
    const __m512i spreadRed = Load64(kSpreadRed16);
    const __m512i bound = _mm512_set1_epi8(static_cast<char>(least));
    int32_t x = 0;
    for (; x + kAvx512Reach <= width; x += kAvx512Step) {
        _mm_prefetch(reinterpret_cast<const char*>(in + 3 * x + kPrefetchAhead), _MM_HINT_T0);
        const __m512i pixels = _mm512_loadu_si512(in + 3 * x);
        const __m512i brightest = _mm512_max_epu8(
            _mm512_max_epu8(Permute(spreadBlue, pixels), Permute(spreadGreen, pixels)), Permute(spreadRed, pixels));
        _mm512_storeu_si512(out + 3 * x, _mm512_movm_epi8(_mm512_cmpge_epu8_mask(brightest, bound)));
    }
    for (; x < width; ++x) {
        const int brightest = std::max(std::max(in[3 * x], in[3 * x + 1]), in[3 * x + 2]);
        const uint8_t v = brightest >= least ? 255 : 0;
        out[3 * x] = v;
        out[3 * x + 1] = v;
        out[3 * x + 2] = v;
    }
}

bool HasAvx512() {
    return VectorLevelInUse() >= VectorLevel::Avx512;
}

bool HasAvx2() {
    return VectorLevelInUse() >= VectorLevel::Avx2;
}
#endif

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

// Each gray effect runs the AVX2 row where the processor has it, the portable one otherwise; both give
// the same bytes.
template <typename Bytes> BitmapHandle ApplyGrayEffect(BitmapHandle handle) {
#if LUMIVANE_X86_AVX2
    if (HasAvx512()) {
        return ApplyPerPixel(std::move(handle), GrayRowAvx512<Bytes>);
    }
    if (HasAvx2()) {
        return ApplyPerPixel(std::move(handle), GrayRowAvx2<Bytes>);
    }
#endif
    return ApplyPerPixel(std::move(handle), GrayRow<Bytes>);
}

} // namespace

BitmapHandle ApplyGrayscale(BitmapHandle handle) {
    return ApplyGrayEffect<GrayscaleBytes>(std::move(handle));
}

BitmapHandle ApplySepia(BitmapHandle handle) {
    return ApplyGrayEffect<SepiaBytes>(std::move(handle));
}

BitmapHandle ApplyOceanBlue(BitmapHandle handle) {
    return ApplyGrayEffect<OceanBlueBytes>(std::move(handle));
}

BitmapHandle ApplyTwoLevel(BitmapHandle handle, int32_t threshold) {
    // Channels are 0..255: a threshold below 0 passes every pixel, one of 255 or more none.
    const int32_t limit = std::clamp<int32_t>(threshold, -1, 255);
#if LUMIVANE_X86_AVX2
    if (HasAvx512() && limit >= 0 && limit < 255) {
        return ApplyPerPixel(std::move(handle), [limit](const uint8_t* in, uint8_t* out, int32_t width) {
            TwoLevelRowAvx512(in, out, width, limit + 1);
        });
    }
    if (HasAvx2() && limit >= 0 && limit < 255) {
        return ApplyPerPixel(std::move(handle), [limit](const uint8_t* in, uint8_t* out, int32_t width) {
            TwoLevelRowAvx2(in, out, width, limit + 1);
        });
    }
#endif
    return ApplyPerPixel(std::move(handle), [limit](const uint8_t* in, uint8_t* out, int32_t width) {
        TwoLevelRow(in, out, width, limit);
    });
}

BitmapHandle ApplyNegative(BitmapHandle handle) {
    return ApplyPerPixel(std::move(handle), NegativeRow);
}

} // namespace lumivane
