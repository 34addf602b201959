/*
 * Checks the behaviour every image effect shares, through one table of callables that each take a
 * BitmapHandle by ownership and return one. The tests require that results keep the input's size,
 * that paletted input comes back as 24-bit (the mosaic on small images excepted), and that exactly
 * one bitmap stays alive. They also require that a forced row-access failure hands back the
 * input's pixels unchanged. ApplyImageEffect is checked against the same table. LiveBitmapCount is
 * read before and after each test, so a leaked or extra bitmap changes the count.
 */
#include <gtest/gtest.h>

#include <functional>

#include "EffectTestSupport.h"
#include "lumivane/EffectBass.h"
#include "lumivane/ImageEffects.h"

namespace lumivane {
namespace {

using Effect = std::function<BitmapHandle(BitmapHandle)>;

// The name is printed with each failed expectation, and the size test also compares it to pick out
// the mosaic's small-image exception.
struct NamedEffect {
    const char* name;
    Effect effect;
};

// Order matters: ApplyImageEffect index i is compared with kEffects[i - 1], so inserting or
// reordering entries breaks IndicesRunTheirOperations.
const NamedEffect kEffects[] = {
    {"grayscale", ApplyGrayscale},
    {"two-level", [](BitmapHandle h) { return ApplyTwoLevel(std::move(h), 128); }},
    {"sepia", ApplySepia},
    {"ocean blue", ApplyOceanBlue},
    {"blur",
     [](BitmapHandle h) {
         // All nine weights 1, divisor 9, bias 0: each output is the truncated mean of its 3x3
         // neighbourhood.
         return ApplyConvolution3x3(std::move(h), {1, 1, 1, 1, 1, 1, 1, 1, 1}, 9, 0);
     }},
    {"jagged mosaic", ApplyJaggedMosaic},
    {"emboss", ApplyEmboss},
    {"negative", ApplyNegative},
};

// The 4-bit source is converted in place, and the destination is created at the source's 7 x 3
// size in the same 24-bit format.
TEST(EffectFrameTest, PrepareEffectTargetMakesTwo24BitImagesOfOneSize) {
    WorkBitmap source;
    source.create(PixelFormat::pf4bit, 7, 3);
    WorkBitmap destination;
    PrepareEffectTarget(source, destination);
    EXPECT_EQ(source.pixelFormat(), PixelFormat::pf24bit);
    EXPECT_EQ(destination.pixelFormat(), PixelFormat::pf24bit);
    EXPECT_EQ(destination.width(), 7);
    EXPECT_EQ(destination.height(), 3);
}

TEST(EffectFrameTest, EveryEffectKeepsTheSizeAndHandsBackOneImage) {
    const std::size_t live = LiveBitmapCount();
    for (const NamedEffect& e : kEffects) {
        // 1x1 and the 5-row 12x5 fall under the mosaic's 6-pixel minimum; 7x6 does not.
        for (auto [w, h] : {std::pair{1, 1}, {7, 6}, {12, 5}}) {
            WorkBitmap indexed;
            indexed.create(PixelFormat::pf8bit, w, h);
            // A single palette entry, so every pixel of the converted image carries that one
            // colour.
            indexed.setPalette({{10, 20, 30, 0}});
            // Detach gives the bitmap to the effect; `indexed` no longer holds it when it goes out
            // of scope.
            BitmapHandle result = e.effect(indexed.Detach());
            ASSERT_TRUE(result) << e.name;
            WorkBitmap out;
            out.Attach(std::move(result));
            EXPECT_EQ(out.width(), w) << e.name;
            EXPECT_EQ(out.height(), h) << e.name;
            // The mosaic returns an image with either side under 6 unconverted, still 8-bit; every
            // other effect returns 24-bit.
            const bool smallMosaic = std::string(e.name) == "jagged mosaic" && (w < 6 || h < 6);
            EXPECT_EQ(out.pixelFormat(), smallMosaic ? PixelFormat::pf8bit : PixelFormat::pf24bit) << e.name;
            // `out` still holds the result here, so live + 1 means the input, or the converted
            // copy made from it, is already gone.
            EXPECT_EQ(LiveBitmapCount(), live + 1) << e.name << ": one image left, the one returned";
        }
    }
    // Every `out` has been destroyed by now, so the count must be back where it started.
    EXPECT_EQ(LiveBitmapCount(), live);
}

TEST(EffectFrameTest, AFailureWhileProcessingReturnsTheInputUnprocessed) {
    const std::size_t live = LiveBitmapCount();
    for (const NamedEffect& e : kEffects) {
        // Fail at the first row access, and again halfway through the rows.
        for (int64_t allowed : {0, 5}) {
            BitmapHandle input = test::RandomImage(8, 7, 11);
            const auto before = test::Pixels(input);
            // Equal ids show that the very same bitmap came back rather than a copy with equal
            // pixels.
            const void* id = input.id();
            BitmapHandle result;
            {
                // The fault lasts only for this block, so the Pixels calls below read rows without
                // tripping it.
                ScopedScanLineFault fault(allowed);
                EXPECT_NO_THROW(result = e.effect(std::move(input))) << e.name;
            }
            EXPECT_EQ(result.id(), id) << e.name << ": a 24-bit input comes back itself";
            EXPECT_EQ(test::Pixels(result), before) << e.name;
            // Releasing the returned input must bring the count back to the start, so the partly
            // written destination was freed inside the effect.
            result = BitmapHandle();
            EXPECT_EQ(LiveBitmapCount(), live) << e.name << ": the partly written image is destroyed";
        }
        // A paletted input comes back in its 24-bit form.
        WorkBitmap indexed;
        indexed.create(PixelFormat::pf8bit, 8, 7);
        indexed.setPalette({{10, 20, 30, 0}});
        BitmapHandle result;
        {
            ScopedScanLineFault fault(0);
            result = e.effect(indexed.Detach());
        }
        // The result is the converted input, complete to its last pixel: row 6, column 7 of the 8
        // x 7 image still holds the palette colour.
        EXPECT_EQ(test::FormatOf(result), PixelFormat::pf24bit) << e.name;
        EXPECT_EQ(test::Pixels(result)[6][7], (test::Bgr{10, 20, 30})) << e.name;
    }
    EXPECT_EQ(LiveBitmapCount(), live);
}

TEST(ApplyImageEffectTest, IndicesWithoutAnOperationReturnTheHandleUntouched) {
    // Zero, negatives, 9 (one past the last effect) and both int32 extremes map to no operation.
    for (int32_t index : {0, -1, 9, 100, INT32_MIN, INT32_MAX}) {
        WorkBitmap indexed;
        indexed.create(PixelFormat::pf8bit, 3, 3);
        BitmapHandle input = indexed.Detach();
        const void* id = input.id();
        BitmapHandle result = ApplyImageEffect(std::move(input), index);
        EXPECT_EQ(result.id(), id) << index;
        EXPECT_EQ(test::FormatOf(result), PixelFormat::pf8bit) << index;
    }
}

TEST(ApplyImageEffectTest, IndicesRunTheirOperations) {
    // The effect list order: 1 grayscale, 2 two-level, 3 sepia, 4 ocean blue, 5 blur, 6 mosaic,
    // 7 emboss, 8 negative; kEffects holds them in that order with their fixed arguments.
    for (int32_t index = 1; index <= 8; ++index) {
        // The same seed gives both calls identical pixels, so the two results must match exactly.
        BitmapHandle viaIndex = ApplyImageEffect(test::RandomImage(11, 9, 4), index);
        BitmapHandle direct = kEffects[index - 1].effect(test::RandomImage(11, 9, 4));
        EXPECT_EQ(test::Pixels(viaIndex), test::Pixels(direct)) << index << " " << kEffects[index - 1].name;
    }
}

} // namespace
} // namespace lumivane
