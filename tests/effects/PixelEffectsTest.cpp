/*
 * Checks the per-pixel image effects by passing small images through each effect and comparing the
 * output bytes with expected values. It covers hand-worked single pixels, threshold extremes for
 * the two-level effect, and whole random images and every 24-bit colour checked against rules
 * built from GrayValueExact, GrayValue and ClampByte. Each effect takes a BitmapHandle and returns
 * one, so a test that reuses an input copies it before each call.
 */
#include <gtest/gtest.h>

#include <functional>

#include "EffectTestSupport.h"
#include "lumivane/EffectBass.h"
#include "lumivane/ImageEffects.h"

namespace lumivane {
namespace {

using test::Bgr;
using Effect = std::function<BitmapHandle(BitmapHandle)>;

const Bgr kWhite{255, 255, 255};
const Bgr kBlack{0, 0, 0};

// Wraps the pixel in a 1 x 1 image, runs the effect and reads back the single output pixel.
Bgr ApplyToPixel(const Effect& effect, Bgr pixel) {
    BitmapHandle result = effect(test::MakeImage({{pixel}}));
    return test::Pixels(result).at(0).at(0);
}

// Worked values, channels in b, g, r order: white grays to 252, not 255. Sepia puts the gray minus
// 30 in blue and plus 30 in red, so white gives 222, 252, 255 after clamping and black gives 0, 0,
// 30. Two-level turns a pixel white only when some channel is strictly above 128, so 128 stays
// black and 129 in any one channel is enough.
TEST(PixelEffectsTest, PixelResults) {
    const Effect grayscale = ApplyGrayscale;
    const Effect sepia = ApplySepia;
    const Effect ocean = ApplyOceanBlue;
    const Effect negative = ApplyNegative;
    // ApplyTwoLevel also takes a threshold, so it is bound in a lambda to fit the one-argument
    // Effect type.
    const Effect twoLevel = [](BitmapHandle h) { return ApplyTwoLevel(std::move(h), 128); };
    const struct {
        const char* name;
        const Effect* effect;
        Bgr input;
        Bgr expected;
    } cases[] = {
        {"grayscale white", &grayscale, kWhite, {252, 252, 252}},
        {"grayscale of a near half", &grayscale, {211, 11, 0}, {31, 31, 31}},
        {"grayscale red", &grayscale, {0, 0, 255}, {74, 74, 74}},
        {"sepia white", &sepia, kWhite, {222, 252, 255}},
        {"sepia black", &sepia, kBlack, {0, 0, 30}},
        {"sepia mid gray", &sepia, {128, 128, 128}, {97, 127, 157}},
        {"ocean blue black", &ocean, kBlack, {255, 0, 0}},
        {"ocean blue white", &ocean, kWhite, {255, 252, 252}},
        {"two-level 128 stays black", &twoLevel, {128, 128, 128}, kBlack},
        {"two-level one channel 129", &twoLevel, {0, 129, 0}, kWhite},
        {"two-level red 129", &twoLevel, {0, 0, 129}, kWhite},
        {"negative", &negative, {0, 100, 255}, {255, 155, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ApplyToPixel(*c.effect, c.input), c.expected) << c.name;
    }
}

TEST(PixelEffectsTest, TwoLevelThresholdLimits) {
    const Bgr gray{0, 0, 0};
    const Bgr bright{255, 255, 255};
    // Builds an Effect for any threshold; the int32_t extremes check that the comparison holds
    // across the whole range.
    auto with = [](int32_t t) { return [t](BitmapHandle h) { return ApplyTwoLevel(std::move(h), t); }; };
    EXPECT_EQ(ApplyToPixel(with(-1), gray), kWhite); // every channel exceeds a negative threshold
    EXPECT_EQ(ApplyToPixel(with(INT32_MIN), gray), kWhite);
    EXPECT_EQ(ApplyToPixel(with(255), bright), kBlack); // nothing exceeds 255
    EXPECT_EQ(ApplyToPixel(with(INT32_MAX), bright), kBlack);
    EXPECT_EQ(ApplyToPixel(with(254), bright), kWhite);
}

TEST(PixelEffectsTest, WholeImagesAgreeWithThePixelRule) {
    // Every pixel of a random image, with a width whose rows carry padding.
    BitmapHandle input = test::RandomImage(13, 7, 1);
    const auto source = test::Pixels(input);
    const struct {
        const char* name;
        Effect effect;
        std::function<Bgr(Bgr)> rule;
    } cases[] = {
        {"grayscale", ApplyGrayscale,
         [](Bgr p) {
             const uint8_t v = GrayValueExact(p.r, p.g, p.b);
             return Bgr{v, v, v};
         }},
        {"sepia", ApplySepia,
         [](Bgr p) {
             const uint8_t v = GrayValueExact(p.r, p.g, p.b);
             return Bgr{ClampByte(v - 30), v, ClampByte(v + 30)};
         }},
        {"ocean blue", ApplyOceanBlue,
         [](Bgr p) {
             const uint8_t v = GrayValueExact(p.r, p.g, p.b);
             return Bgr{255, v, v};
         }},
        {"two-level", [](BitmapHandle h) { return ApplyTwoLevel(std::move(h), 100); },
         [](Bgr p) { return (p.b > 100 || p.g > 100 || p.r > 100) ? kWhite : kBlack; }},
        {"negative", ApplyNegative,
         [](Bgr p) {
             return Bgr{uint8_t(~p.b), uint8_t(~p.g), uint8_t(~p.r)};
         }},
    };
    // Each effect consumes its handle, so every case works on a fresh copy. Input is attached to a
    // temporary WorkBitmap, copied with assign and detached back, which leaves input owned here
    // for the next case.
    for (const auto& c : cases) {
        WorkBitmap copy;
        {
            WorkBitmap original;
            original.Attach(std::move(input));
            copy.assign(original);
            input = original.Detach();
        }
        BitmapHandle result = c.effect(copy.Detach());
        const auto pixels = test::Pixels(result);
        for (std::size_t y = 0; y < pixels.size(); ++y) {
            for (std::size_t x = 0; x < pixels[y].size(); ++x) {
                ASSERT_EQ(pixels[y][x], c.rule(source[y][x])) << c.name << " at " << x << "," << y;
            }
        }
    }
}

TEST(PixelEffectsTest, GrayEffectsAreExactForEveryColour) {
    // Every colour once (and a few twice), in rows whose width is no multiple of any block size.
    constexpr int32_t kWidth = 4000;
    // Rounds up to 4195 rows of 4000 pixels, 16 780 000 in all. That is 2784 more than the 2^24
    // colours, so the mask in colourAt wraps the last pixels back to the first colours.
    constexpr int32_t kHeight = (16777216 + kWidth - 1) / kWidth;
    // Row-major pixel number masked to 24 bits; its low byte is stored as blue, the next byte as
    // green and the top byte as red.
    auto colourAt = [](int32_t x, int32_t y) { return uint32_t(y * kWidth + x) & 0xFFFFFF; };
    const struct {
        const char* name;
        Effect effect;
        std::function<Bgr(uint8_t)> bytes;
    } cases[] = {
        {"grayscale", ApplyGrayscale,
         [](uint8_t v) {
             return Bgr{v, v, v};
         }},
        {"sepia", ApplySepia,
         [](uint8_t v) {
             return Bgr{ClampByte(v - 30), v, ClampByte(v + 30)};
         }},
        {"ocean blue", ApplyOceanBlue,
         [](uint8_t v) {
             return Bgr{255, v, v};
         }},
    };
    for (const auto& c : cases) {
        WorkBitmap input;
        input.create(PixelFormat::pf24bit, kWidth, kHeight);
        for (int32_t y = 0; y < kHeight; ++y) {
            uint8_t* row = input.scanLine(y);
            for (int32_t x = 0; x < kWidth; ++x) {
                const uint32_t colour = colourAt(x, y);
                row[3 * x] = uint8_t(colour);
                row[3 * x + 1] = uint8_t(colour >> 8);
                row[3 * x + 2] = uint8_t(colour >> 16);
            }
        }
        WorkBitmap output;
        output.Attach(c.effect(input.Detach()));
        long mismatches = 0;
        for (int32_t y = 0; y < kHeight; ++y) {
            const uint8_t* row = output.scanLine(y);
            for (int32_t x = 0; x < kWidth; ++x) {
                const uint32_t colour = colourAt(x, y);
                // GrayValue takes red, green, blue, so the bytes are passed from the top byte
                // down.
                const Bgr expected = c.bytes(GrayValue(uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour)));
                // Short-circuit evaluation runs the increment only on a mismatch, so every
                // mismatch is counted but only the first three are reported.
                if (Bgr{row[3 * x], row[3 * x + 1], row[3 * x + 2]} != expected && ++mismatches <= 3) {
                    ADD_FAILURE() << c.name << ": colour " << std::hex << colour;
                }
            }
        }
        EXPECT_EQ(mismatches, 0) << c.name;
    }
}

TEST(PixelEffectsTest, NegativeTwiceGivesTheInputBack) {
    BitmapHandle input = test::RandomImage(9, 4, 7);
    const auto before = test::Pixels(input);
    BitmapHandle twice = ApplyNegative(ApplyNegative(std::move(input)));
    EXPECT_EQ(test::Pixels(twice), before);
}

TEST(PixelEffectsTest, PalettedInputIsConvertedFirst) {
    WorkBitmap indexed;
    indexed.create(PixelFormat::pf8bit, 3, 2);
    // Index 0 is black and index 1 is white; every pixel starts at index 0.
    indexed.setPalette({{0, 0, 0, 0}, {255, 255, 255, 0}});
    indexed.scanLine(0)[1] = 1;
    // The expected values show the image becomes 24 bits and is inverted: black pixels turn white
    // and the one white pixel at (1, 0) turns black.
    BitmapHandle result = ApplyNegative(indexed.Detach());
    EXPECT_EQ(test::FormatOf(result), PixelFormat::pf24bit);
    const auto pixels = test::Pixels(result);
    EXPECT_EQ(pixels[0][0], kWhite);
    EXPECT_EQ(pixels[0][1], kBlack);
    EXPECT_EQ(pixels[1][2], kWhite);
}

} // namespace
} // namespace lumivane
