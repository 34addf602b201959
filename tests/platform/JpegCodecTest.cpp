/*
 * Tests the JPEG codec built on libjpeg: encoding a WorkBitmap at a given quality, progressive or
 * sequential, and decoding from bytes or a file. Quadrants gives a 32 x 32 image whose colours
 * show a flip or a channel swap, DecodeBytes decodes a stream held in memory under DecodeLimits,
 * and Markers lists the marker codes so encoder settings can be read off the output. Library
 * failures are checked to surface as Error with the libjpeg message number. LiveBitmapCount is
 * compared before and after to show that failed work leaves no bitmap alive.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <jerror.h>
#include <jpeglib.h>

#include "TempDir.h"
#include "lumivane/Bitmap.h"
#include "lumivane/Error.h"
#include "lumivane/JpegCodec.h"

namespace lumivane {
namespace {

// Expected message for a libjpeg message code, e.g. code 42 gives the fixed text ending in #42.
std::string JpegError(int code) {
    return "JPEG エラー #" + std::to_string(code);
}
// LUMIVANE_TEST_DATA_DIR comes from the build as a macro.
std::string DataFile(const char* name) {
    return std::string(LUMIVANE_TEST_DATA_DIR) + "/" + name;
}

// Fields follow the bitmap's byte order: blue, green, red.
struct Bgr {
    int b, g, r;
};

// Four 16 x 16 quadrants: red top-left, green top-right, blue bottom-left, white bottom-right. Big
// enough blocks to survive chroma subsampling; a flip or a channel swap shows at once.
WorkBitmap Quadrants() {
    WorkBitmap bitmap;
    bitmap.create(PixelFormat::pf24bit, 32, 32);
    for (int32_t y = 0; y < 32; ++y) {
        for (int32_t x = 0; x < 32; ++x) {
            // A pf24bit row holds 3 bytes per pixel in B, G, R order, so pixel x starts at byte 3
            // * x.
            uint8_t* p = bitmap.scanLine(y) + 3 * x;
            const bool right = x >= 16;
            const bool bottom = y >= 16;
            // Bgr{0, 0, 255} is red, since red is the last byte.
            const Bgr c =
                !bottom ? (right ? Bgr{0, 255, 0} : Bgr{0, 0, 255}) : (right ? Bgr{255, 255, 255} : Bgr{255, 0, 0});
            p[0] = uint8_t(c.b);
            p[1] = uint8_t(c.g);
            p[2] = uint8_t(c.r);
        }
    }
    return bitmap;
}

WorkBitmap DecodeBytes(const std::string& bytes, DecodeLimits limits = {}) {
    WorkBitmap bitmap;
    DecodeJpeg(bitmap, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), limits);
    return bitmap;
}

// A tolerance of 8 absorbs JPEG loss; the callers sample at 4 and 27, well inside the quadrants
// and away from the edges at 16 where colours bleed.
void ExpectNear(const WorkBitmap& bitmap, int32_t x, int32_t y, Bgr expected) {
    const uint8_t* p = bitmap.scanLine(y) + 3 * x;
    EXPECT_NEAR(p[0], expected.b, 8) << x << "," << y;
    EXPECT_NEAR(p[1], expected.g, 8) << x << "," << y;
    EXPECT_NEAR(p[2], expected.r, 8) << x << "," << y;
}

// The markers of a JPEG byte stream, in order (entropy-coded data skipped).
std::string Markers(const std::string& jpeg) {
    std::string markers;
    // A marker is 0xFF followed by a byte that is not 0x00 (a stuffed data byte), not 0xFF (fill)
    // and not 0xD0 to 0xD7 (restart markers). Only the second byte is kept, e.g. D8 E0 for SOI
    // then APP0.
    for (std::size_t i = 0; i + 1 < jpeg.size(); ++i) {
        if (uint8_t(jpeg[i]) == 0xFF && uint8_t(jpeg[i + 1]) != 0 && uint8_t(jpeg[i + 1]) != 0xFF &&
            (uint8_t(jpeg[i + 1]) < 0xD0 || uint8_t(jpeg[i + 1]) > 0xD7)) {
            markers += char(jpeg[i + 1]);
        }
    }
    return markers;
}

TEST(JpegCodecTest, RoundTripKeepsOrientationAndChannels) {
    for (bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "sequential");
        // Quality 100 keeps the colour loss small enough for the tolerance of 8.
        const std::string bytes = EncodeBitmapAsJpeg(Quadrants(), 100, progressive);
        WorkBitmap decoded = DecodeBytes(bytes);
        ASSERT_EQ(decoded.pixelFormat(), PixelFormat::pf24bit);
        ASSERT_EQ(decoded.width(), 32);
        ASSERT_EQ(decoded.height(), 32);
        ExpectNear(decoded, 4, 4, {0, 0, 255});
        ExpectNear(decoded, 27, 4, {0, 255, 0});
        ExpectNear(decoded, 4, 27, {255, 0, 0});
        ExpectNear(decoded, 27, 27, {255, 255, 255});
    }
}

TEST(JpegCodecTest, EncoderSettings) {
    const std::string progressive = EncodeBitmapAsJpeg(Quadrants(), 100, true);
    const std::string sequential = EncodeBitmapAsJpeg(Quadrants(), 100, false);
    const std::string markers = Markers(progressive);
    // C2 marks a progressive frame and C0 a baseline one, so each encoding must contain only its
    // own kind.
    EXPECT_NE(markers.find('\xC2'), std::string::npos) << "progressive frame";
    EXPECT_EQ(Markers(sequential).find('\xC2'), std::string::npos);
    EXPECT_NE(Markers(sequential).find('\xC0'), std::string::npos) << "baseline frame";
    EXPECT_EQ(markers.substr(0, 2), "\xD8\xE0"); // SOI, then the JFIF header of jpeg_set_defaults
    // Quality 100 with baseline tables: every quantiser is 1 (two tables, 8-bit precision).
    std::size_t dqt = 0;
    for (int table = 0; table < 2; ++table) {
        // The search starts one byte after the previous hit, so the second pass finds the next
        // DQT; the first pass starts at 1, past the FF of SOI.
        dqt = progressive.find("\xFF\xDB", dqt + 1);
        ASSERT_NE(dqt, std::string::npos) << "table " << table;
        // FF DB is followed by two length bytes and then one byte with the precision in the high
        // nibble and the table number in the low nibble; precision 0 means 8-bit, so the byte
        // equals the table number. The 64 entries follow it.
        const std::size_t at = dqt + 4;
        EXPECT_EQ(uint8_t(progressive[at]), table) << "8-bit table number " << table;
        for (int i = 1; i <= 64; ++i) {
            ASSERT_EQ(uint8_t(progressive[at + i]), 1) << "table " << table << " entry " << i;
        }
    }
    // Lower qualities give coarser tables and a smaller file.
    EXPECT_LT(EncodeBitmapAsJpeg(Quadrants(), 50, true).size(), progressive.size());
}

TEST(JpegCodecTest, ImagesThatAreNot24BitsAreEncodedAsTheirColours) {
    WorkBitmap indexed;
    indexed.create(PixelFormat::pf8bit, 20, 10);
    indexed.setPalette({{0, 0, 0, 0}, {10, 200, 30, 0}});
    for (int32_t y = 0; y < 10; ++y) {
        for (int32_t x = 0; x < 20; ++x) {
            // (x / 8 + y / 8) % 2 alternates indices 0 and 1 in 8 x 8 checks.
            indexed.scanLine(y)[x] = uint8_t((x / 8 + y / 8) % 2);
        }
    }
    WorkBitmap converted;
    converted.assign(indexed);
    converted.setPixelFormat(PixelFormat::pf24bit);
    // Identical output shows that a pf8bit bitmap is encoded the same as its own conversion to
    // pf24bit.
    EXPECT_EQ(EncodeBitmapAsJpeg(indexed, 100, true), EncodeBitmapAsJpeg(converted, 100, true));
}

TEST(JpegCodecTest, GrayscaleImagesBecome24BitColour) {
    WorkBitmap bitmap;
    LoadJpegIntoBitmap(bitmap, DataFile("jpeg_gray.jpg"));
    ASSERT_EQ(bitmap.pixelFormat(), PixelFormat::pf24bit);
    ASSERT_EQ(bitmap.width(), 8);
    for (int32_t y = 0; y < 8; ++y) {
        const uint8_t* row = bitmap.scanLine(y);
        for (int32_t x = 0; x < 8; ++x) {
            // Equal B, G and R in every pixel show that a gray source is widened to three equal
            // channels.
            EXPECT_EQ(row[3 * x], row[3 * x + 1]);
            EXPECT_EQ(row[3 * x], row[3 * x + 2]);
        }
    }
    // White at the top, black at the bottom.
    EXPECT_GT(bitmap.scanLine(0)[0], 200);
    EXPECT_LT(bitmap.scanLine(7)[0], 60);
}

// A truncated file decodes without throwing and keeps the size from its header.
TEST(JpegCodecTest, ATruncatedFileDecodesWhatIsThere) {
    WorkBitmap bitmap;
    LoadJpegIntoBitmap(bitmap, DataFile("jpeg_truncated.jpg"));
    EXPECT_EQ(bitmap.width(), 64);
    EXPECT_EQ(bitmap.height(), 64);
}

TEST(JpegCodecTest, CodecFailuresCarryTheLibraryMessageNumber) {
    struct Case {
        const char* file;
        int code;
    };
    // Each file triggers one libjpeg error, and that error's number must appear in the message.
    const Case cases[] = {
        {"bmp_empty.bmp", JERR_INPUT_EMPTY},
        {"jpeg_not_a_jpeg.jpg", JERR_NO_SOI},
        {"jpeg_only_soi.jpg", JERR_NO_IMAGE},
        {"jpeg_cmyk.jpg", JERR_CONVERSION_NOTIMPL},
    };
    const std::size_t live = LiveBitmapCount();
    for (const Case& c : cases) {
        WorkBitmap bitmap;
        try {
            LoadJpegIntoBitmap(bitmap, DataFile(c.file));
            ADD_FAILURE() << c.file << " was accepted";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), JpegError(c.code)) << c.file;
        }
    }
    // An equal count after every failure shows that no bitmap made during a failed decode stays
    // alive.
    EXPECT_EQ(LiveBitmapCount(), live);
    const std::string small = EncodeBitmapAsJpeg(Quadrants(), 90, false);
    try {
        // The limit is one pixel under 32 * 32. Exactly 1024 is accepted below, so an image as
        // large as the limit passes.
        DecodeBytes(small, {32 * 32 - 1});
        ADD_FAILURE() << "limit not applied";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), JpegError(JERR_IMAGE_TOO_BIG));
    }
    EXPECT_EQ(DecodeBytes(small, {32 * 32}).width(), 32);
}

TEST(JpegCodecTest, FileErrorsNameThePath) {
    test::TempDir dir;
    WorkBitmap bitmap;
    const std::string missing = dir.file("missing.jpg");
    try {
        LoadJpegIntoBitmap(bitmap, missing);
        ADD_FAILURE();
    } catch (const Error& e) {
        // A file that can't be opened gets a message built around the path instead of a libjpeg
        // code.
        EXPECT_EQ(std::string(e.what()), FormatText("ファイル %s は開けません", missing));
    }
    const std::string target = dir.file("no/such/folder.jpg");
    try {
        SaveBitmapAsJpeg(Quadrants(), target, 100, true);
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), FormatText("ファイル %s を作成できません", target));
    }
    // Saving writes exactly the encoder's bytes and leaves only ok.jpg in the folder.
    SaveBitmapAsJpeg(Quadrants(), dir.file("ok.jpg"), 100, true);
    EXPECT_EQ(dir.read("ok.jpg"), EncodeBitmapAsJpeg(Quadrants(), 100, true));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(JpegCodecTest, AWriterThatThrowsStopsTheEncoding) {
    struct Full : std::runtime_error {
        Full() : std::runtime_error("disk full") {}
    };
    const std::size_t live = LiveBitmapCount();
    {
        WorkBitmap big;
        big.create(PixelFormat::pf24bit, 512, 512); // more than one output buffer
        for (int32_t y = 0; y < 512; ++y) {
            for (int32_t i = 0; i < 3 * 512; ++i) {
                // Bytes vary with position and row, so compression can't shrink the image into a
                // single output buffer.
                big.scanLine(y)[i] = uint8_t(i * 7 + y * 13);
            }
        }
        // The writer is called once per chunk of output; throwing on the second call must stop
        // encoding and let Full through unchanged.
        int calls = 0;
        EXPECT_THROW(WriteBitmapAsJpeg(
                         big,
                         [&calls](std::string_view) {
                             if (++calls == 2) {
                                 throw Full();
                             }
                         },
                         100, true),
                     Full);
        // Exactly two calls: nothing more is written after the throw.
        EXPECT_EQ(calls, 2);
    }
    // The block has ended, so big is gone; an equal count shows that no bitmap made during
    // encoding outlives the exception.
    EXPECT_EQ(LiveBitmapCount(), live);
}

} // namespace
} // namespace lumivane
