/*
 * Builds BMP files in memory from a BmpSpec, decodes them with DecodeBmp, converts the result to
 * 24 bits and compares every pixel with a reference function of x and y. The cases cover core and
 * larger info headers, indexed and direct formats, bit-field masks, top-down rows and run-length
 * encoding. Broken files from the test data folder must fail with the invalid-image message and
 * leak no bitmap. Further tests check the decode size limit, that the headers written by
 * EncodeBitmapAsBmp decode back to the same image, and the texts of file errors. Every image is kW
 * x kH, 6 x 5 pixels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "TempDir.h"
#include "lumivane/Bitmap.h"
#include "lumivane/BmpCodec.h"
#include "lumivane/Error.h"

namespace lumivane {
namespace {

constexpr int32_t kW = 6;
constexpr int32_t kH = 5;
// Expected text of the invalid-image error, compared byte for byte with what().
const char kInvalid[] = "ビットマップイメージが不正です";

struct Bgr {
    uint8_t b, g, r;
    bool operator==(const Bgr&) const = default;
};

// Appends the value little-endian, low byte first, as BMP fields are stored.
void Put16(std::string& s, uint32_t v) {
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, v);
    Put16(s, v >> 16);
}

// The parts of a BMP file a test varies; rows are given top row first, without padding.
struct BmpSpec {
    uint32_t headerSize = 40;
    uint16_t bits = 24;
    uint32_t compression = 0;
    // A top-down spec stores a negative height and writes its rows top first.
    bool topDown = false;
    uint32_t colorsUsed = 0;
    std::string palette; // raw entries
    std::string masks;   // after a 40-byte header, or inside a larger one
    std::vector<std::string> rows;
    std::string rawPixels; // used instead of rows (RLE)
};

std::string BuildBmp(const BmpSpec& spec) {
    std::string header;
    // The 12-byte core header has 16-bit width and height fields and no compression field.
    if (spec.headerSize == 12) {
        Put32(header, 12);
        Put16(header, kW);
        Put16(header, kH);
        Put16(header, 1);
        Put16(header, spec.bits);
    } else {
        // Fields in order: size, width, height, planes, bits, compression, image size, two
        // resolutions, colours used and important colours; the unused ones are written as zero.
        Put32(header, spec.headerSize);
        Put32(header, kW);
        Put32(header, spec.topDown ? uint32_t(-kH) : uint32_t(kH));
        Put16(header, 1);
        Put16(header, spec.bits);
        Put32(header, spec.compression);
        Put32(header, 0);
        Put32(header, 0);
        Put32(header, 0);
        Put32(header, spec.colorsUsed);
        Put32(header, 0);
        std::string extra = spec.masks;
        // For headers longer than 40 bytes the masks are padded to fill the rest of the header, so
        // they sit inside it; with 40 bytes they follow the header. For example, a 56-byte header
        // gets 12 mask bytes padded to 16.
        if (spec.headerSize > 40) {
            extra.resize(spec.headerSize - 40, '\0');
        }
        header += extra;
    }
    std::string pixels = spec.rawPixels;
    if (pixels.empty()) {
        // Each row's byte length is treated as a count of 8-bit pixels so that RowStride pads it
        // to four bytes; at(0) throws if a spec has neither rows nor raw pixels.
        const std::size_t stride = RowStride(PixelFormat::pf8bit, int32_t(spec.rows.at(0).size()));
        for (int32_t i = 0; i < kH; ++i) {
            // Without topDown the file stores the bottom row first, so i counts rows upwards from
            // the last one.
            std::string row = spec.rows[spec.topDown ? i : kH - 1 - i];
            row.resize(stride, '\0');
            pixels += row;
        }
    }
    std::string file = "BM";
    // Pixel data starts after the 14-byte file header, the info header and the palette.
    const uint32_t offset = 14 + uint32_t(header.size() + spec.palette.size());
    Put32(file, offset + uint32_t(pixels.size()));
    Put32(file, 0);
    Put32(file, offset);
    return file + header + spec.palette + pixels;
}

// Reference picture: indexed pixels use index (x + 2y) mod colours; direct ones the channel values below.
uint8_t Index(int32_t x, int32_t y, int bits) {
    // Worked: at (5, 4) the index is 13, which stays 13 in 4 bits and becomes 1 in 1 bit.
    return uint8_t((x + 2 * y) % (1 << bits));
}
Bgr PaletteColour(int i) {
    // uint8_t wraps the products for large i, in the same way in the file and in the expectation.
    return {uint8_t(i * 10), uint8_t(i * 20), uint8_t(255 - i)};
}
Bgr Direct(int32_t x, int32_t y) {
    return {uint8_t(10 * x + y), uint8_t(100 + y), uint8_t(200 + x)};
}

std::string Palette(int count, bool core) {
    std::string p;
    for (int i = 0; i < count; ++i) {
        const Bgr c = PaletteColour(i);
        p += char(c.b);
        p += char(c.g);
        p += char(c.r);
        // Core palettes use 3-byte entries; larger headers use 4, with a zero fourth byte.
        if (!core) {
            p += '\0';
        }
    }
    return p;
}

std::vector<std::string> IndexedRows(int bits) {
    std::vector<std::string> rows;
    for (int32_t y = 0; y < kH; ++y) {
        // Bytes the row needs before padding: 1 for 1 bit, 3 for 4 bits, 6 for 8 bits.
        std::string row((kW * bits + 7) / 8, '\0');
        for (int32_t x = 0; x < kW; ++x) {
            const uint8_t i = Index(x, y, bits);
            if (bits == 8) {
                row[x] = char(i);
            } else if (bits == 4) {
                // Even x goes to the high nibble, odd x to the low one.
                row[x / 2] = char(uint8_t(row[x / 2]) | (x % 2 ? i : i << 4));
            } else {
                // The leftmost pixel of each byte takes the highest bit.
                row[x / 8] = char(uint8_t(row[x / 8]) | i << (7 - x % 8));
            }
        }
        rows.push_back(row);
    }
    return rows;
}

// Direct rows: 24 bits as Direct(); 32 bits with the channels placed by shifts; 16 bits with 5-bit
// channels (x, y, x + y) placed by shifts.
std::vector<std::string> DirectRows(int bits, int redShift = 16, int greenShift = 8, int blueShift = 0) {
    std::vector<std::string> rows;
    for (int32_t y = 0; y < kH; ++y) {
        std::string row;
        for (int32_t x = 0; x < kW; ++x) {
            const Bgr c = Direct(x, y);
            if (bits == 24) {
                row += char(c.b);
                row += char(c.g);
                row += char(c.r);
            } else if (bits == 32) {
                // The default layout also gets a 0x77 top byte, which the 32-bit expectations show
                // is ignored.
                Put32(row, uint32_t(c.r) << redShift | uint32_t(c.g) << greenShift | uint32_t(c.b) << blueShift |
                               (redShift == 16 ? 0x77000000u : 0));
            } else {
                // Red is x, green is y and blue is x + y; the largest value, 9, fits a 5-bit
                // field.
                Put16(row, uint32_t(x) << redShift | uint32_t(y) << greenShift | uint32_t(x + y) << blueShift);
            }
        }
        rows.push_back(row);
    }
    return rows;
}

uint8_t Scale5(int v) {
    // Rounds a 5-bit value onto 0..255: 1 becomes 8 and 31 becomes 255.
    return uint8_t(std::lround(v * 255.0 / 31.0));
}
uint8_t Scale6(int v) {
    return uint8_t(std::lround(v * 255.0 / 63.0));
}

std::string Masks(uint32_t r, uint32_t g, uint32_t b) {
    std::string m;
    Put32(m, r);
    Put32(m, g);
    Put32(m, b);
    return m;
}

// Takes the bitmap by value and converts it to 24 bits so every format is compared the same way.
void ExpectPixels(WorkBitmap bitmap, const std::function<Bgr(int32_t, int32_t)>& expected) {
    bitmap.setPixelFormat(PixelFormat::pf24bit);
    ASSERT_EQ(bitmap.width(), kW);
    ASSERT_EQ(bitmap.height(), kH);
    for (int32_t y = 0; y < kH; ++y) {
        for (int32_t x = 0; x < kW; ++x) {
            const uint8_t* p = bitmap.scanLine(y) + 3 * x;
            ASSERT_EQ((Bgr{p[0], p[1], p[2]}), expected(x, y)) << "pixel " << x << "," << y;
        }
    }
}

WorkBitmap Decode(const std::string& bytes) {
    WorkBitmap bitmap;
    DecodeBmp(bitmap, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return bitmap;
}

TEST(BmpCodecTest, ReadsEveryLayout) {
    auto indexed = [](int bits) { return [bits](int32_t x, int32_t y) { return PaletteColour(Index(x, y, bits)); }; };
    auto rgb555 = [](int32_t x, int32_t y) { return Bgr{Scale5(x + y), Scale5(y), Scale5(x)}; };
    // Green uses Scale6 because the 5-6-5 mask gives it six bits.
    auto rgb565 = [](int32_t x, int32_t y) { return Bgr{Scale5(x + y), Scale6(y), Scale5(x)}; };
    struct Case {
        const char* name;
        BmpSpec spec;
        PixelFormat format;
        std::function<Bgr(int32_t, int32_t)> expected;
    };
    // BmpSpec fields in order: header size, bits, compression (3 for bit fields), top-down,
    // colours used, palette, masks and rows.
    const Case cases[] = {
        {"core 1 bit", {12, 1, 0, false, 0, Palette(2, true), "", IndexedRows(1)}, PixelFormat::pf1bit, indexed(1)},
        {"core 8 bits", {12, 8, 0, false, 0, Palette(256, true), "", IndexedRows(8)}, PixelFormat::pf8bit, indexed(8)},
        {"core 24 bits", {12, 24, 0, false, 0, "", "", DirectRows(24)}, PixelFormat::pf24bit, Direct},
        {"1 bit", {40, 1, 0, false, 0, Palette(2, false), "", IndexedRows(1)}, PixelFormat::pf1bit, indexed(1)},
        {"4 bits", {40, 4, 0, false, 0, Palette(16, false), "", IndexedRows(4)}, PixelFormat::pf4bit, indexed(4)},
        {"8 bits, 12 colours used (indices past them black)",
         {40, 8, 0, false, 12, Palette(12, false), "", IndexedRows(8)},
         PixelFormat::pf8bit,
         [](int32_t x, int32_t y) {
             // Indices reach at most x + 2y = 13, so pixels with index 12 or 13 fall past the 12
             // palette entries and read as black.
             return Index(x, y, 8) < 12 ? PaletteColour(Index(x, y, 8)) : Bgr{0, 0, 0};
         }},
        {"16 bits 5-5-5", {40, 16, 0, false, 0, "", "", DirectRows(16, 10, 5, 0)}, PixelFormat::pf16bit, rgb555},
        {"16 bits 5-6-5 bit fields",
         {40, 16, 3, false, 0, "", Masks(0xF800, 0x07E0, 0x001F), DirectRows(16, 11, 5, 0)},
         PixelFormat::pf16bit,
         rgb565},
        {"24 bits", {40, 24, 0, false, 0, "", "", DirectRows(24)}, PixelFormat::pf24bit, Direct},
        {"24 bits top-down", {40, 24, 0, true, 0, "", "", DirectRows(24)}, PixelFormat::pf24bit, Direct},
        {"32 bits", {40, 32, 0, false, 0, "", "", DirectRows(32)}, PixelFormat::pf32bit, Direct},
        {"v4 header 8 bits",
         {108, 8, 0, false, 0, Palette(256, false), "", IndexedRows(8)},
         PixelFormat::pf8bit,
         indexed(8)},
        {"v5 header 32-bit fields R-G-B",
         {124, 32, 3, true, 0, "", Masks(0xFF, 0xFF00, 0xFF0000), DirectRows(32, 0, 8, 16)},
         PixelFormat::pf32bit,
         Direct},
        {"v3 header 16-bit fields",
         {56, 16, 3, false, 0, "", Masks(0xF800, 0x07E0, 0x001F), DirectRows(16, 11, 5, 0)},
         PixelFormat::pf16bit,
         rgb565},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkBitmap bitmap = Decode(BuildBmp(c.spec));
        EXPECT_EQ(bitmap.pixelFormat(), c.format);
        ExpectPixels(std::move(bitmap), c.expected);
    }
}

TEST(BmpCodecTest, ReadsRunLengthEncodedImages) {
    // Indices expected per row, top row first; 0 where no command sets a pixel.
    struct Case {
        const char* name;
        uint16_t bits;
        uint32_t compression;
        std::string stream;
        std::vector<std::vector<uint8_t>> expected;
    };
    // Traced from the bottom row: 9 9 9 fills x 0..2 and the absolute 1 2 3 fills x 3..5. End of
    // line moves to row 1. The delta lands on row 2 at x 2, where the run of eight 7s fits only
    // four pixels. End of line moves to row 3, where 5 goes at x 0. The expected rows are listed
    // top first, so the bottom row comes last.
    const std::string rle8 = {
        3, 9,             // bottom row: 9 9 9
        0, 3, 1, 2, 3, 0, // absolute: 1 2 3, padded to a word
        0, 0,             // end of line
        0, 2, 2, 1,       // delta: 2 right, 1 up -> row 2 from the bottom, x = 2
        8, 7,             // 7 to the end of the row (cut at the border)
        0, 0,             // end of line -> row 3 from the bottom
        1, 5,             // 5 at x = 0
        0, 1,             // end of bitmap
    };
    // The absolute run 3 4 5 starts at x 5, so only the 3 lands in the 6-pixel row. A and B are
    // indices 10 and 11 on row 1 from the bottom.
    const std::string rle4 = {
        5, char(0x12),                   // 1 2 1 2 1
        0, 3,          char(0x34), 0x50, // absolute: 3 4 5, two bytes (a word)
        0, 0,                            //
        4, char(0xAB),                   // row 1: A B A B
        0, 1,
    };
    const Case cases[] = {
        {"RLE8",
         8,
         1,
         rle8,
         {{0, 0, 0, 0, 0, 0}, {5, 0, 0, 0, 0, 0}, {0, 0, 7, 7, 7, 7}, {0, 0, 0, 0, 0, 0}, {9, 9, 9, 1, 2, 3}}},
        {"RLE4",
         4,
         2,
         rle4,
         {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {10, 11, 10, 11, 0, 0}, {1, 2, 1, 2, 1, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BmpSpec spec;
        spec.bits = c.bits;
        spec.compression = c.compression;
        // A full palette for the bit depth, so every index used has a colour.
        spec.palette = Palette(1 << c.bits, false);
        spec.rawPixels = c.stream;
        WorkBitmap bitmap = Decode(BuildBmp(spec));
        // The decoded image stays indexed at the file's bit depth.
        EXPECT_EQ(bitmap.pixelFormat(), c.bits == 8 ? PixelFormat::pf8bit : PixelFormat::pf4bit);
        ExpectPixels(std::move(bitmap), [&](int32_t x, int32_t y) { return PaletteColour(c.expected[y][x]); });
    }
}

TEST(BmpCodecTest, BrokenFilesGiveTheInvalidImageError) {
    const char* files[] = {
        "bmp_empty.bmp",
        "bmp_not_a_bitmap.bmp",
        "bmp_truncated_pixels.bmp",
        "bmp_too_many_pixels.bmp",
        "bmp_unknown_header_size.bmp",
        "bmp_zero_width.bmp",
        "bmp_negative_width.bmp",
        "bmp_height_int_min.bmp",
        "bmp_two_bits.bmp",
        "bmp_bitfields_on_24_bits.bmp",
        "bmp_mask_with_holes.bmp",
        "bmp_rle8_top_down.bmp",
        "bmp_rle8_cut_in_run.bmp",
        "bmp_palette_past_end.bmp",
        "bmp_too_many_colours.bmp",
        "bmp_offset_past_end.bmp",
        "bmp_jpeg_compression.bmp",
    };
    // Compared after the loop, so any bitmap left alive by a failed load shows up.
    const std::size_t live = LiveBitmapCount();
    for (const char* name : files) {
        WorkBitmap bitmap;
        try {
            LoadBitmapFromFile(bitmap, std::string(LUMIVANE_TEST_DATA_DIR) + "/" + name);
            ADD_FAILURE() << name << " was accepted";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), kInvalid) << name;
        }
        // A failed load must leave the target bitmap empty.
        EXPECT_TRUE(bitmap.empty()) << name;
    }
    EXPECT_EQ(LiveBitmapCount(), live);
}

TEST(BmpCodecTest, DecodeLimitRefusesLargerImages) {
    BmpSpec spec;
    spec.rows = DirectRows(24);
    const std::string bytes = BuildBmp(spec);
    WorkBitmap bitmap;
    // The 6 x 5 image has 30 pixels: a limit of 29 is refused and 30 is accepted.
    EXPECT_THROW(DecodeBmp(bitmap, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), {29}), Error);
    EXPECT_NO_THROW(DecodeBmp(bitmap, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), {30}));
}

TEST(BmpCodecTest, WritesItsOwnFormatAndReadsItBack) {
    struct Case {
        const char* name;
        BmpSpec spec;
        uint16_t bits;
        uint32_t compression;
        uint32_t colours;
    };
    const Case cases[] = {
        {"1 bit", {40, 1, 0, false, 0, Palette(2, false), "", IndexedRows(1)}, 1, 0, 2},
        {"4 bits from core", {12, 4, 0, false, 0, Palette(16, true), "", IndexedRows(4)}, 4, 0, 16},
        {"8 bits, 12 colours", {40, 8, 0, false, 12, Palette(12, false), "", IndexedRows(8)}, 8, 0, 12},
        {"16 bits 5-5-5", {40, 16, 0, false, 0, "", "", DirectRows(16, 10, 5, 0)}, 16, 0, 0},
        {"16 bits 5-6-5", {40, 16, 3, false, 0, "", Masks(0xF800, 0x07E0, 0x001F), DirectRows(16, 11, 5, 0)}, 16, 3, 0},
        {"24 bits top-down", {40, 24, 0, true, 0, "", "", DirectRows(24)}, 24, 0, 0},
        {"32 bits", {40, 32, 0, false, 0, "", "", DirectRows(32)}, 32, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkBitmap original = Decode(BuildBmp(c.spec));
        const std::string written = EncodeBitmapAsBmp(original);
        // Reads a little-endian 32-bit field at a byte offset of the written file.
        auto u32 = [&](std::size_t at) {
            return uint32_t(uint8_t(written[at])) | uint32_t(uint8_t(written[at + 1])) << 8 |
                   uint32_t(uint8_t(written[at + 2])) << 16 | uint32_t(uint8_t(written[at + 3])) << 24;
        };
        const uint32_t stride = RowStride(original.pixelFormat(), kW);
        // The writer uses a 40-byte header, adds 12 mask bytes for bit fields and 4 bytes per
        // palette colour. For 12 colours that is 14 + 40 + 48 = 102, and with an 8-byte stride the
        // file is 102 + 40 = 142 bytes.
        const uint32_t offset = 14 + 40 + (c.compression == 3 ? 12 : 0) + 4 * c.colours;
        EXPECT_EQ(written.substr(0, 2), "BM");
        EXPECT_EQ(u32(2), written.size());
        EXPECT_EQ(u32(10), offset);
        EXPECT_EQ(u32(14), 40u);
        EXPECT_EQ(int32_t(u32(22)), kH); // bottom-up
        // The bit count is a 16-bit field, so the compression field above it is masked off.
        EXPECT_EQ(u32(28) & 0xFFFF, c.bits);
        EXPECT_EQ(u32(30), c.compression);
        EXPECT_EQ(u32(34), stride * kH);
        EXPECT_EQ(u32(38), 0u); // resolution
        EXPECT_EQ(u32(46), c.colours);
        EXPECT_EQ(written.size(), offset + stride * kH);

        WorkBitmap again = Decode(written);
        EXPECT_EQ(again.pixelFormat(), original.pixelFormat());
        EXPECT_EQ(again.palette(), original.palette());
        EXPECT_EQ(again.masks(), original.masks());
        for (int32_t y = 0; y < kH; ++y) {
            // Only the bytes holding pixels are compared; row padding is left out.
            EXPECT_EQ(std::memcmp(again.scanLine(y), original.scanLine(y), (kW * c.bits + 7) / 8), 0) << "row " << y;
        }
    }
}

TEST(BmpCodecTest, FileErrorsNameThePath) {
    test::TempDir dir;
    WorkBitmap bitmap;
    bitmap.create(PixelFormat::pf24bit, 2, 2);
    const std::string missing = dir.file("nothere.bmp");
    try {
        LoadBitmapFromFile(bitmap, missing);
        ADD_FAILURE() << "missing file loaded";
    } catch (const Error& e) {
        // The message is built with FormatText from the path that failed.
        EXPECT_EQ(std::string(e.what()), FormatText("ファイル %s は開けません", missing));
    }
    // Both a file in a missing folder and a path that is an existing folder must fail with the
    // creation message.
    for (const std::string& target : {dir.file("no/folder.bmp"), dir.folder()}) {
        try {
            SaveBitmapToFile(bitmap, target);
            ADD_FAILURE() << "saved to " << target;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), FormatText("ファイル %s を作成できません", target));
        }
    }
    // A failed save leaves no temporary file behind; a good one replaces the file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 0);
    dir.write("out.bmp", "old contents");
    SaveBitmapToFile(bitmap, dir.file("out.bmp"));
    EXPECT_EQ(dir.read("out.bmp"), EncodeBitmapAsBmp(bitmap));
    // Exactly one entry: the saved file, with no temporary file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

} // namespace
} // namespace lumivane
