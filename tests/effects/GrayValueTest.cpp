/*
 * Checks that ClampByte saturates at both ends of int32. It also checks that GrayValue and
 * GrayValueExact agree with listed grays and with a reference over all 2^24 colours. Where long
 * double has a 64-bit significand, the reference is ExtendedGray, which rounds each product and
 * sum in that format. Otherwise the two functions are compared with each other.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cmath>

#include "lumivane/EffectBass.h"

namespace lumivane {
namespace {

TEST(ClampByteTest, LimitsToAByte) {
    const struct {
        int32_t value;
        uint8_t expected;
    } cases[] = {{-5, 0}, {0, 0}, {254, 254}, {255, 255}, {300, 255}, {INT32_MIN, 0}, {INT32_MAX, 255}};
    for (const auto& c : cases) {
        EXPECT_EQ(ClampByte(c.value), c.expected) << c.value;
    }
}

TEST(GrayValueTest, KnownValues) {
    const struct {
        uint8_t r, g, b, gray;
    } cases[] = {
        {255, 255, 255, 252}, {0, 0, 0, 0},      {255, 0, 0, 74}, {0, 255, 0, 149}, {0, 0, 255, 29},
        {128, 128, 128, 127}, {1, 1, 1, 1},      {0, 0, 250, 28}, {0, 5, 5, 4}, // exact halves, to even
        {0, 11, 211, 31},     {6, 192, 11, 115}, // near halves that double precision rounds the other way
    };
    // Both paths must hit each listed gray, including the near-half cases, so neither may round
    // differently from the other.
    for (const auto& c : cases) {
        EXPECT_EQ(GrayValue(c.r, c.g, c.b), c.gray) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_EQ(GrayValueExact(c.r, c.g, c.b), c.gray) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
}

#if LDBL_MANT_DIG == 64
// x87 extended arithmetic itself, where long double is that format (x86 Linux): each operation of
// the expression rounds to a 64-bit significand, nearest-even.
uint8_t ExtendedGray(int r, int g, int b) {
    // Volatile forces every product and partial sum to be stored and rounded as long double in
    // this exact order, so nothing is fused or held at another precision.
    volatile long double wr = 0.289L;
    volatile long double wg = 0.586L;
    volatile long double wb = 0.114L;
    volatile long double pr = wr * r;
    volatile long double pg = wg * g;
    volatile long double pb = wb * b;
    volatile long double sum = pr + pg;
    // The red and green products are added first and blue last; a different order can round some
    // colours the other way.
    sum = sum + pb;
    // nearbyintl follows the current rounding mode, asserted below to be to-nearest, so exact
    // halves go to even.
    return static_cast<uint8_t>(std::nearbyintl(sum));
}

TEST(GrayValueTest, MatchesExtendedArithmeticForEveryColour) {
    // Under any other rounding mode the reference itself would change, so the comparison would
    // mean nothing.
    ASSERT_EQ(std::fegetround(), FE_TONEAREST);
    long mismatches = 0;
    long slowMismatches = 0;
    for (int r = 0; r < 256; ++r) {
        for (int g = 0; g < 256; ++g) {
            for (int b = 0; b < 256; ++b) {
                const uint8_t expected = ExtendedGray(r, g, b);
                // Every mismatch is counted, but only the first four are reported, which keeps the
                // output short over 16.7 million colours.
                if (GrayValue(uint8_t(r), uint8_t(g), uint8_t(b)) != expected && ++mismatches < 5) {
                    ADD_FAILURE() << r << "," << g << "," << b << " expected " << int(expected);
                }
                if (GrayValueExact(uint8_t(r), uint8_t(g), uint8_t(b)) != expected && ++slowMismatches < 5) {
                    ADD_FAILURE() << "exact path " << r << "," << g << "," << b << " expected " << int(expected);
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(slowMismatches, 0);
}
#else
// Without an extended long double the integer path is the reference: both paths must agree everywhere.
TEST(GrayValueTest, TablePathMatchesIntegerPathForEveryColour) {
    long mismatches = 0;
    for (int r = 0; r < 256; ++r) {
        for (int g = 0; g < 256; ++g) {
            for (int b = 0; b < 256; ++b) {
                // Each bool adds as 0 or 1.
                mismatches +=
                    GrayValue(uint8_t(r), uint8_t(g), uint8_t(b)) != GrayValueExact(uint8_t(r), uint8_t(g), uint8_t(b));
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}
#endif

} // namespace
} // namespace lumivane
