#include <bit>

#include "lumivane/EffectBass.h"

#include <algorithm>

#include "Vectorize.h"

namespace lumivane {

void PrepareEffectTarget(WorkBitmap& source, WorkBitmap& destination) {
    source.setPixelFormat(PixelFormat::pf24bit);
    destination.setPixelFormat(PixelFormat::pf24bit);
    destination.setWidth(source.width());
    destination.setHeight(source.height());
}

namespace {

// Unsigned 128-bit integers, enough for this arithmetic without compiler extensions.
struct U128 {
    uint64_t hi = 0;
    uint64_t lo = 0;
};

constexpr U128 Add(U128 a, U128 b) {
    U128 r{a.hi + b.hi, a.lo + b.lo};
    r.hi += r.lo < a.lo ? 1 : 0;
    return r;
}

constexpr U128 ShiftLeft(U128 a, int k) { // 0 <= k < 64
    return k == 0 ? a : U128{(a.hi << k) | (a.lo >> (64 - k)), a.lo << k};
}

constexpr U128 ShiftRight(U128 a, int k) { // 0 <= k < 64
    return k == 0 ? a : U128{a.hi >> k, (a.lo >> k) | (a.hi << (64 - k))};
}

constexpr int BitLength(U128 a) {
    return a.hi != 0 ? 128 - std::countl_zero(a.hi) : 64 - std::countl_zero(a.lo);
}

// Rounds to 64 significant bits, ties to even: the rounding of every x87 extended operation.
constexpr U128 RoundToExtended(U128 v) {
    const int k = BitLength(v) - 64;
    if (k <= 0) {
        return v;
    }
    U128 q = ShiftRight(v, k);
    const uint64_t rem = v.lo & ((uint64_t{1} << k) - 1);
    const uint64_t half = uint64_t{1} << (k - 1);
    if (rem > half || (rem == half && (q.lo & 1) != 0)) {
        q = Add(q, U128{0, 1});
    }
    return ShiftLeft(q, k);
}

constexpr U128 Multiply(uint64_t a, uint32_t b) {
    const U128 low{0, (a & 0xFFFFFFFFu) * b};
    const U128 high = ShiftLeft(U128{0, (a >> 32) * b}, 32);
    return Add(low, high);
}

// Every value below is an integer count of 2^-67, the last place of the blue weight; the sums stay
// below 2^8, so they need at most 75 bits.
constexpr int kFractionBits = 67;

// The extended values nearest to 0.289, 0.586 and 0.114: significand * 2^-65, 2^-64 and 2^-67.
struct Weight {
    uint64_t significand;
    int shift; // to units of 2^-67
};
constexpr Weight kRedWeight{0x93F7CED916872B02u, 2};
constexpr Weight kGreenWeight{0x9604189374BC6A7Fu, 3};
constexpr Weight kBlueWeight{0xE978D4FDF3B645A2u, 0};

constexpr U128 Product(Weight w, uint32_t value) {
    return ShiftLeft(RoundToExtended(Multiply(w.significand, value)), w.shift);
}

struct ExactProducts {
    U128 red[256];
    U128 green[256];
    U128 blue[256];
};

constexpr ExactProducts MakeExactProducts() {
    ExactProducts p{};
    for (uint32_t v = 0; v < 256; ++v) {
        p.red[v] = Product(kRedWeight, v);
        p.green[v] = Product(kGreenWeight, v);
        p.blue[v] = Product(kBlueWeight, v);
    }
    return p;
}

constexpr ExactProducts kProducts = MakeExactProducts();

constexpr uint32_t Floor24(U128 v) {
    // v / 2^(67 - 24) = v >> 43
    return static_cast<uint32_t>(ShiftRight(v, kFractionBits - 24).lo);
}

constexpr GrayTables MakeGrayTables() {
    GrayTables t{};
    for (int v = 0; v < 256; ++v) {
        t.red[v] = Floor24(kProducts.red[v]);
        t.green[v] = Floor24(kProducts.green[v]);
        t.blue[v] = Floor24(kProducts.blue[v]);
    }
    return t;
}

} // namespace

constinit const GrayTables kGrayTables = MakeGrayTables();

uint8_t GrayValueExact(uint8_t red, uint8_t green, uint8_t blue) {
    const U128 redGreen = RoundToExtended(Add(kProducts.red[red], kProducts.green[green]));
    const U128 sum = RoundToExtended(Add(redGreen, kProducts.blue[blue]));
    // Nearest integer, halves to even: the whole part is above bit 67, the half is bit 66.
    static_assert(kFractionBits == 67);
    uint64_t result = sum.hi >> 3;
    const uint64_t fractionHigh = sum.hi & 0x7;
    const bool aboveHalf = fractionHigh > 0x4 || (fractionHigh == 0x4 && sum.lo != 0);
    const bool exactHalf = fractionHigh == 0x4 && sum.lo == 0;
    if (aboveHalf || (exactHalf && (result & 1) != 0)) {
        ++result;
    }
    return ClampByte(static_cast<int32_t>(result));
}

namespace {

VectorLevel g_vectorLimit = VectorLevel::Avx512;

VectorLevel DetectVectorLevel() {
#if LUMIVANE_X86_AVX2
    // The AVX-512 loops are compiled for F, BW, VBMI and VNNI together, so all four must be there.
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vnni")) {
        return VectorLevel::Avx512;
    }
    if (__builtin_cpu_supports("avx2")) {
        return VectorLevel::Avx2;
    }
#endif
    return VectorLevel::Portable;
}

} // namespace

void LimitVectorLevel(VectorLevel level) {
    g_vectorLimit = level;
}

VectorLevel VectorLevelInUse() {
    static const VectorLevel detected = DetectVectorLevel();
    return std::min(detected, g_vectorLimit);
}

} // namespace lumivane
