/*
 * Checks the neighbourhood effects against hand-worked grids and against plain reference versions
 * written here. NaiveConvolution is the reference for ApplyConvolution3x3, NaiveMosaic for
 * ApplyJaggedMosaic, and an inline rule for ApplyEmboss. Grids are rows of Bgr, top row first.
 * Blur and Emboss each pass a grid through MakeImage, the effect and Pixels. All references repeat
 * the nearest edge pixel beyond the borders and divide with C++ integer division.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "EffectTestSupport.h"
#include "lumivane/EffectBass.h"
#include "lumivane/ImageEffects.h"

namespace lumivane {
namespace {

using test::Bgr;
using Grid = std::vector<std::vector<Bgr>>;

const ConvolutionKernel kBlurKernel = {1, 1, 1, 1, 1, 1, 1, 1, 1};

Grid Blur(const Grid& input) {
    BitmapHandle result = ApplyConvolution3x3(test::MakeImage(input), kBlurKernel, 9, 0);
    return test::Pixels(result);
}

Bgr Gray(uint8_t v) {
    return {v, v, v};
}

TEST(ConvolutionTest, BlurCases) {
    // A uniform image stays uniform: 9 * c / 9 = c.
    EXPECT_EQ(Blur(Grid(4, std::vector<Bgr>(5, {10, 20, 30}))), Grid(4, std::vector<Bgr>(5, {10, 20, 30})));

    Grid dot(5, std::vector<Bgr>(5));
    dot[2][2] = Gray(255);
    const Grid dotBlurred = Blur(dot);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            const bool near = std::abs(x - 2) <= 1 && std::abs(y - 2) <= 1;
            // Each of the nine cells around the lone 255 sums to 255 once, and 255 / 9 truncates
            // to 28; cells farther away sum to 0.
            EXPECT_EQ(dotBlurred[y][x], Gray(near ? 28 : 0)) << x << "," << y;
        }
    }

    Grid corner(4, std::vector<Bgr>(4));
    corner[0][0] = Gray(255);
    const Grid cornerBlurred = Blur(corner);
    // With edges repeated, (0,0) sees the corner 4 times: 1020 / 9 = 113. (0,1) and (1,0) see it
    // twice: 510 / 9 = 56. (1,1) sees it once: 28. (0,2) never sees it.
    EXPECT_EQ(cornerBlurred[0][0], Gray(113));
    EXPECT_EQ(cornerBlurred[0][1], Gray(56));
    EXPECT_EQ(cornerBlurred[1][0], Gray(56));
    EXPECT_EQ(cornerBlurred[1][1], Gray(28));
    EXPECT_EQ(cornerBlurred[0][2], Gray(0));
}

TEST(ConvolutionTest, NegativeSumsTruncateTowardZero) {
    // On a 1x1 image every neighbour is the pixel itself, so the sum is -10. -10 / 9 gives -1
    // toward zero, not -2, and adding bias 0, 5, 1, 2 gives clamp(-1) = 0, 4, 0, 1.
    const ConvolutionKernel minusCentre = {0, 0, 0, 0, -1, 0, 0, 0, 0};
    const struct {
        uint8_t bias;
        uint8_t expected;
    } cases[] = {{0, 0}, {5, 4}, {1, 0}, {2, 1}};
    for (const auto& c : cases) {
        BitmapHandle result = ApplyConvolution3x3(test::MakeImage({{Gray(10)}}), minusCentre, 9, c.bias);
        EXPECT_EQ(test::Pixels(result)[0][0], Gray(c.expected)) << "bias " << int(c.bias);
    }
}

// A zero divisor must hand back the very same bitmap with its pixels intact and create no lasting
// bitmap.
TEST(ConvolutionTest, DivisorZeroReturnsTheInputUnprocessed) {
    const std::size_t live = LiveBitmapCount();
    BitmapHandle input = test::RandomImage(5, 4, 3);
    const auto before = test::Pixels(input);
    const void* id = input.id();
    BitmapHandle result = ApplyConvolution3x3(std::move(input), kBlurKernel, 0, 0);
    EXPECT_EQ(result.id(), id);
    EXPECT_EQ(test::Pixels(result), before);
    result = BitmapHandle();
    EXPECT_EQ(LiveBitmapCount(), live);
}

// The sum over the neighbourhood with borders repeated, divided as C++ integers divide (toward zero).
Grid NaiveConvolution(const Grid& in, const ConvolutionKernel& k, int divisor, int bias) {
    const int h = int(in.size());
    const int w = int(in[0].size());
    Grid out(h, std::vector<Bgr>(w));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int sums[3] = {0, 0, 0};
            int n = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx, ++n) {
                    // Clamping the coordinates reproduces the edge repetition; on a 1x1 grid all
                    // nine taps read the one pixel.
                    const Bgr& p = in[std::clamp(y + dy, 0, h - 1)][std::clamp(x + dx, 0, w - 1)];
                    sums[0] += k[n] * p.b;
                    sums[1] += k[n] * p.g;
                    sums[2] += k[n] * p.r;
                }
            }
            // The bias is added after the truncating division, then the result is clamped to a
            // byte.
            out[y][x] = {ClampByte(sums[0] / divisor + bias), ClampByte(sums[1] / divisor + bias),
                         ClampByte(sums[2] / divisor + bias)};
        }
    }
    return out;
}

TEST(ConvolutionTest, AgreesWithPlainIntegerArithmetic) {
    std::mt19937 random(5);
    std::uniform_int_distribution<int> weight(-32768, 32767);
    std::vector<ConvolutionKernel> kernels = {
        kBlurKernel,
        {-1, -1, -1, -1, 8, -1, -1, -1, -1},
        {32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767},
        {-32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768},
    };
    for (int i = 0; i < 6; ++i) {
        ConvolutionKernel k;
        for (auto& v : k) {
            // i % 3 * 6 is 0, 6 or 12, so the random kernels come in large, medium and small
            // weights.
            v = int16_t(weight(random) >> (i % 3 * 6));
        }
        kernels.push_back(k);
    }
    const int divisors[] = {1, 3, 7, 9, 16, 255};
    // make_unique gives Pixels a handle it can take and give back; the temporary owner is freed at
    // the end of the expression.
    const Grid shapes[] = {test::Pixels(*std::make_unique<BitmapHandle>(test::RandomImage(11, 6, 9))),
                           Grid(3, std::vector<Bgr>(4, {255, 255, 255})), Grid(1, std::vector<Bgr>(1, {7, 8, 9})),
                           test::Pixels(*std::make_unique<BitmapHandle>(test::RandomImage(1, 5, 2)))};
    for (const Grid& input : shapes) {
        for (const auto& k : kernels) {
            for (int d : divisors) {
                // The bias varies with the divisor, e.g. d = 9 gives 333 % 256 = 77, and always
                // stays under 256, so the uint8_t cast keeps it intact.
                const int bias = (d * 37) % 256;
                BitmapHandle result = ApplyConvolution3x3(test::MakeImage(input), k, uint8_t(d), uint8_t(bias));
                ASSERT_EQ(test::Pixels(result), NaiveConvolution(input, k, d, bias))
                    << "divisor " << d << " kernel[0] " << k[0] << " size " << input[0].size();
            }
        }
    }
}

// The band each cell paints, by row offset below its anchor: the columns to the right of it.
Grid NaiveMosaic(const Grid& in) {
    const int h = int(in.size());
    const int w = int(in[0].size());
    Grid out = in;
    // band[dy] lists the columns right of the anchor painted in row dy; each lower row shifts one
    // column right, giving a staircase.
    const std::vector<std::vector<int>> band = {{}, {2, 3, 4}, {3, 4, 5}, {4, 5, 6}, {5, 6, 7}, {6, 7, 8}};
    // Anchors sit every 5 pixels, but only where 5 more pixels fit, so a 6-pixel side has a single
    // anchor at 0.
    for (int ay = 0; ay + 5 <= h; ay += 5) {
        for (int ax = 0; ax + 5 <= w; ax += 5) {
            for (int dy = 1; dy <= 5; ++dy) {
                for (int dx : band[dy]) {
                    // Reading from `in` keeps later anchors from seeing painted values. min folds
                    // writes past the border onto the last row or column; in a 6x6 image, row 5's
                    // band {6, 7, 8} all lands on (5,5).
                    out[std::min(ay + dy, h - 1)][std::min(ax + dx, w - 1)] = in[ay][ax];
                }
            }
        }
    }
    return out;
}

// Only the anchor at (0,0) exists here; rows 3 to 5 fold their out-of-range columns onto column 5.
TEST(JaggedMosaicTest, SixBySix) {
    Grid input(6, std::vector<Bgr>(6));
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            input[y][x] = {uint8_t(x), uint8_t(y), 100};
        }
    }
    Grid expected = input;
    const Bgr anchor = input[0][0];
    for (auto [y, x] : {std::pair{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {2, 5}, {3, 4}, {3, 5}, {4, 5}, {5, 5}}) {
        expected[y][x] = anchor;
    }
    BitmapHandle result = ApplyJaggedMosaic(test::MakeImage(input));
    EXPECT_EQ(test::Pixels(result), expected);
}

TEST(JaggedMosaicTest, AgreesWithTheBandTable) {
    // Heights and widths with every remainder, so folding at both borders happens.
    for (auto [w, h] : {std::pair{23, 17}, {25, 20}, {26, 21}, {28, 15}, {29, 19}}) {
        BitmapHandle input = test::RandomImage(w, h, uint32_t(w * h));
        const Grid before = test::Pixels(input);
        BitmapHandle result = ApplyJaggedMosaic(std::move(input));
        EXPECT_EQ(test::Pixels(result), NaiveMosaic(before)) << w << " x " << h;
    }
}

TEST(JaggedMosaicTest, SmallImagesComeBackAsTheyWere) {
    // A side of 5 or less leaves the bitmap itself returned, still 8-bit.
    for (auto [w, h] : {std::pair{5, 100}, {100, 5}, {1, 1}}) {
        WorkBitmap indexed;
        indexed.create(PixelFormat::pf8bit, w, h);
        indexed.setPalette({{1, 2, 3, 0}});
        BitmapHandle input = indexed.Detach();
        const void* id = input.id();
        BitmapHandle result = ApplyJaggedMosaic(std::move(input));
        EXPECT_EQ(result.id(), id);
        EXPECT_EQ(test::FormatOf(result), PixelFormat::pf8bit) << "not converted";
    }
}

Grid Emboss(const Grid& input) {
    BitmapHandle result = ApplyEmboss(test::MakeImage(input));
    return test::Pixels(result);
}

TEST(EmbossTest, Cases) {
    // Every pixel equals its neighbour, so b - a is 0 and the output is 128.
    EXPECT_EQ(Emboss(Grid(3, std::vector<Bgr>(4, {9, 80, 200}))), Grid(3, std::vector<Bgr>(4, Gray(128))));
    EXPECT_EQ(Emboss({{{1, 2, 3}}}), Grid({{Gray(128)}}));
    // Pixel (0,0) against its lower-right neighbour (1,1).
    const struct {
        uint8_t pixel, neighbour, expected;
    } cases[] = {{0, 255, 255}, {255, 0, 0}, {0, 127, 255}, {0, 128, 255}, {127, 0, 1}, {128, 0, 0}, {50, 50, 128}};
    for (const auto& c : cases) {
        // The two off-diagonal pixels stay 9, so only (1,1) acts as the lower-right neighbour of
        // (0,0).
        const Grid out = Emboss({{Gray(c.pixel), Gray(9)}, {Gray(9), Gray(c.neighbour)}});
        EXPECT_EQ(out[0][0], Gray(c.expected)) << int(c.pixel) << " vs " << int(c.neighbour);
        EXPECT_EQ(out[1][1], Gray(128)) << "bottom-right compares with itself";
    }
    // Channel averages round down: (1 + 2 + 2) / 3 = 1.
    EXPECT_EQ(Emboss({{{0, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {1, 2, 2}}})[0][0], Gray(129));
    // Bottom row looks right, last column looks down.
    const Grid edges = Emboss({{Gray(0), Gray(0)}, {Gray(0), Gray(10)}});
    // Both (1,0) and (0,1) clamp their neighbour to (1,1), which is 10: 10 - 0 + 128 = 138.
    EXPECT_EQ(edges[1][0], Gray(138));
    EXPECT_EQ(edges[0][1], Gray(138));
}

TEST(EmbossTest, AgreesWithTheRuleOnWideImages) {
    // Rows wider than the blocks the effect works in, so block edges fall inside rows.
    BitmapHandle input = test::RandomImage(1100, 4, 21);
    const Grid in = test::Pixels(input);
    const Grid out = Emboss(in);
    const int h = int(in.size());
    const int w = int(in[0].size());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Bgr& p = in[y][x];
            const Bgr& n = in[std::min(y + 1, h - 1)][std::min(x + 1, w - 1)];
            // The channel mean truncates, as in the hand case above.
            const int a = (p.b + p.g + p.r) / 3;
            const int b = (n.b + n.g + n.r) / 3;
            ASSERT_EQ(out[y][x], Gray(ClampByte(b - a + 128))) << x << "," << y;
        }
    }
}

} // namespace
} // namespace lumivane
