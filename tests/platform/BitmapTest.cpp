/*
 * Exercises WorkBitmap and BitmapHandle: passing ownership between them, counted with
 * LiveBitmapCount, and rows stored bottom up but addressed from the top. It also covers strides
 * padded to four bytes, conversion of each pixel format to 24 bits, resizing, deep copies with
 * assign, and the hook that makes scanLine fail on demand.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "lumivane/Bitmap.h"
#include "lumivane/Error.h"

namespace lumivane {
namespace {

struct Bgr {
    uint8_t b, g, r;
    bool operator==(const Bgr&) const = default;
};

// Assumes 24 bits: three bytes per pixel from the start of row y; scanLine checks y, but nothing
// here checks x.
Bgr PixelAt(const WorkBitmap& bitmap, int32_t x, int32_t y) {
    const uint8_t* p = bitmap.scanLine(y) + 3 * x;
    return {p[0], p[1], p[2]};
}

// A 6 x 5 image with a distinct colour per pixel: flipped rows, swapped channels and wrong padding all
// show.
WorkBitmap Asymmetric24() {
    // Pixel (x, y) gets blue 10x + y, green 100 + y and red 200 + x, so (5, 4) is 54, 104, 205.
    WorkBitmap bitmap;
    bitmap.create(PixelFormat::pf24bit, 6, 5);
    for (int32_t y = 0; y < 5; ++y) {
        for (int32_t x = 0; x < 6; ++x) {
            uint8_t* p = bitmap.scanLine(y) + 3 * x;
            p[0] = uint8_t(10 * x + y);
            p[1] = uint8_t(100 + y);
            p[2] = uint8_t(200 + x);
        }
    }
    return bitmap;
}

TEST(BitmapHandleTest, OneOwnerDestroysTheImage) {
    // Compared with the count taken here, so images left alive by other tests do not matter.
    const std::size_t before = LiveBitmapCount();
    {
        WorkBitmap bitmap = Asymmetric24();
        BitmapHandle first = bitmap.Detach();
        EXPECT_TRUE(bitmap.empty());
        EXPECT_EQ(bitmap.width(), 0);
        BitmapHandle second = std::move(first);
        EXPECT_FALSE(first);
        EXPECT_TRUE(second);
        // Moving the handle passes on the one image rather than copying it, so one image is alive.
        EXPECT_EQ(LiveBitmapCount(), before + 1);
        bitmap.Attach(std::move(second));
        EXPECT_FALSE(second);
        EXPECT_EQ(bitmap.width(), 6);
        EXPECT_EQ(PixelAt(bitmap, 5, 4), (Bgr{54, 104, 205}));
        // Attaching another image destroys the one held.
        WorkBitmap other = Asymmetric24();
        bitmap.Attach(other.Detach());
        // The held image is destroyed and the new one takes its place, so the count stays at one
        // extra image.
        EXPECT_EQ(LiveBitmapCount(), before + 1);
    }
    EXPECT_EQ(LiveBitmapCount(), before);
}

TEST(BitmapTest, RowsFromTheTopOverBottomUpStorage) {
    WorkBitmap bitmap = Asymmetric24();
    EXPECT_EQ(bitmap.stride(), 20u); // 18 bytes padded to 20
    // Storage holds the bottom row first.
    EXPECT_EQ(bitmap.storedBits(), bitmap.scanLine(4));
    // The top row sits one stride above the row below it in memory.
    EXPECT_EQ(bitmap.scanLine(0) - bitmap.scanLine(1), 20);
    EXPECT_EQ(PixelAt(bitmap, 0, 0), (Bgr{0, 100, 200}));
    // Row indices outside 0 to height minus 1 throw Error, as does any row of an empty bitmap.
    EXPECT_THROW(bitmap.scanLine(5), Error);
    EXPECT_THROW(bitmap.scanLine(-1), Error);
    WorkBitmap empty;
    EXPECT_THROW(empty.scanLine(0), Error);
}

TEST(BitmapTest, RowStridesArePaddedToFourBytes) {
    struct Row {
        PixelFormat format;
        int32_t width;
        uint32_t stride;
    };
    // Worked strides: 33 one-bit pixels need 5 bytes, padded to 8. Five 24-bit pixels need 15
    // bytes, padded to 16. Four 24-bit pixels fill 12 exactly.
    const Row rows[] = {{PixelFormat::pf1bit, 1, 4},   {PixelFormat::pf1bit, 33, 8},  {PixelFormat::pf4bit, 9, 8},
                        {PixelFormat::pf8bit, 5, 8},   {PixelFormat::pf16bit, 3, 8},  {PixelFormat::pf24bit, 1, 4},
                        {PixelFormat::pf24bit, 4, 12}, {PixelFormat::pf24bit, 5, 16}, {PixelFormat::pf32bit, 3, 12}};
    for (const Row& row : rows) {
        EXPECT_EQ(RowStride(row.format, row.width), row.stride) << BitsPerPixel(row.format) << " bits, " << row.width;
    }
}

TEST(BitmapTest, ConversionTo24BitsKeepsTheImage) {
    // Entries map onto b, g, r in that order, with a fourth field of 0.
    const std::vector<PaletteEntry> palette = {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}};
    struct Case {
        const char* name;
        PixelFormat format;
        std::vector<uint8_t> topRow; // bytes of row 0; the other rows stay zero
        ChannelMasks masks;
        std::vector<Bgr> expected; // pixels 0..2 of row 0
    };
    // Worked cases: in 1 bit the leftmost pixel is the highest bit, so 0b01000000 gives indices 0,
    // 1, 0. In 4 bits, 0x21 gives 2 and then 1. The 16-bit words are little-endian, and with 5-6-5
    // masks 0x0020 is green 1 of 63, which scales to 4. In 32 bits, with red in the low byte, the
    // word 0x00FF0000 is full blue.
    const Case cases[] = {
        {"1 bit", PixelFormat::pf1bit, {0b01000000}, {}, {{1, 2, 3}, {4, 5, 6}, {1, 2, 3}}},
        {"4 bits", PixelFormat::pf4bit, {0x21, 0xF0}, {}, {{7, 8, 9}, {4, 5, 6}, {0, 0, 0}}}, // 15: past the palette
        {"8 bits", PixelFormat::pf8bit, {2, 0, 1}, {}, {{7, 8, 9}, {1, 2, 3}, {4, 5, 6}}},
        {"16 bits 5-5-5",
         PixelFormat::pf16bit,
         {0x1F, 0x00, 0x00, 0x7C, 0xE0, 0x03},
         DefaultMasks(PixelFormat::pf16bit),
         {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}}},
        {"16 bits 5-6-5",
         PixelFormat::pf16bit,
         {0x20, 0x00, 0x00, 0xF8, 0x1F, 0x00},
         {0xF800, 0x07E0, 0x001F},
         {{0, 4, 0}, {0, 0, 255}, {255, 0, 0}}},
        {"32 bits",
         PixelFormat::pf32bit,
         {1, 2, 3, 99, 4, 5, 6, 99, 7, 8, 9, 99},
         DefaultMasks(PixelFormat::pf32bit),
         {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}},
        {"32 bits R-G-B order",
         PixelFormat::pf32bit,
         {0, 0, 0xFF, 0, 0x10, 0, 0, 0, 0, 0, 0, 0},
         {0x000000FF, 0x0000FF00, 0x00FF0000},
         {{255, 0, 0}, {0, 0, 16}, {0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkBitmap bitmap;
        bitmap.create(c.format, 3, 2);
        // Palette and masks are set for every format; the expected values show that only the one
        // the format uses affects the result.
        bitmap.setPalette(palette);
        bitmap.setMasks(c.masks);
        std::memcpy(bitmap.scanLine(0), c.topRow.data(), c.topRow.size());
        // Converts in place; format and size are checked first so the reads below can rely on the
        // 24-bit layout.
        bitmap.setPixelFormat(PixelFormat::pf24bit);
        ASSERT_EQ(bitmap.pixelFormat(), PixelFormat::pf24bit);
        ASSERT_EQ(bitmap.width(), 3);
        ASSERT_EQ(bitmap.height(), 2);
        for (int32_t x = 0; x < 3; ++x) {
            EXPECT_EQ(PixelAt(bitmap, x, 0), c.expected[x]) << "pixel " << x;
        }
    }
}

TEST(BitmapTest, ResizingKeepsTheTopLeftPixels) {
    WorkBitmap bitmap = Asymmetric24();
    // Narrowing and heightening keeps the top-left pixels, so (3, 4) still reads 34, 104, 203; the
    // new rows 5 and 6 read as zero.
    bitmap.setWidth(4);
    bitmap.setHeight(7);
    EXPECT_EQ(bitmap.width(), 4);
    EXPECT_EQ(bitmap.height(), 7);
    EXPECT_EQ(PixelAt(bitmap, 3, 4), (Bgr{34, 104, 203}));
    EXPECT_EQ(PixelAt(bitmap, 0, 6), (Bgr{0, 0, 0}));
    // An empty object takes its format first and its size one side at a time, as an effect prepares it.
    WorkBitmap target;
    target.setPixelFormat(PixelFormat::pf24bit);
    target.setWidth(3);
    target.setHeight(2);
    // Three 24-bit pixels take 9 bytes, padded to 12.
    EXPECT_EQ(target.stride(), 12u);
    EXPECT_EQ(PixelAt(target, 2, 1), (Bgr{0, 0, 0}));
}

TEST(BitmapTest, AssignCopiesTheWholeImage) {
    WorkBitmap source;
    source.create(PixelFormat::pf8bit, 2, 2);
    source.setPalette({{1, 2, 3, 0}, {9, 9, 9, 0}});
    source.scanLine(1)[1] = 1;
    WorkBitmap copy;
    copy.assign(source);
    // Changed after the copy, so the check below shows that assign copied the pixel data rather
    // than sharing it.
    source.scanLine(1)[1] = 0;
    EXPECT_EQ(copy.pixelFormat(), PixelFormat::pf8bit);
    EXPECT_EQ(copy.palette(), source.palette());
    EXPECT_EQ(copy.scanLine(1)[1], 1);
}

TEST(BitmapTest, ScanLineFaultHookFailsAfterTheAllowance) {
    WorkBitmap bitmap = Asymmetric24();
    {
        // Two scanLine calls are allowed; the next one throws.
        ScopedScanLineFault fault(2);
        EXPECT_NO_THROW(bitmap.scanLine(0));
        EXPECT_NO_THROW(bitmap.scanLine(1));
        EXPECT_THROW(bitmap.scanLine(2), Error);
    }
    // Leaving the scope ends the fault, so the same row reads again.
    EXPECT_NO_THROW(bitmap.scanLine(2));
}

} // namespace
} // namespace lumivane
