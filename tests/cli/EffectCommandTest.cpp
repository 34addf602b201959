/*
 * Runs the effect subcommand of the built program and compares its output with what the library
 * gives when the same steps run in-process. Those steps are: decode by content, apply
 * ApplyImageEffect to the bitmap's handle, then encode as BMP or as JPEG at quality 100 according
 * to the output's extension. The inputs, a paletted BMP and a colour JPEG, are made in memory and
 * written to a temporary folder. One test checks the JPEG output against cjpeg when it is
 * installed. Another checks that each failure exits with 2 and prints a message, and that none of
 * the failing runs that name o.bmp writes it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "RunProcess.h"
#include "TempDir.h"
#include "lumivane/Bitmap.h"
#include "lumivane/BmpCodec.h"
#include "lumivane/Error.h"
#include "lumivane/ImageEffects.h"
#include "lumivane/JpegCodec.h"

namespace lumivane {
namespace {

using test::BuiltProgram;
using test::RunProcess;

// A small 8-bit image with a palette, so that the BMP path shows it keeps or converts the format.
std::string PalettedBmp() {
    WorkBitmap bitmap;
    // The 13-pixel width gives rows that need padding to four bytes in the BMP file.
    bitmap.create(PixelFormat::pf8bit, 13, 7);
    std::vector<PaletteEntry> palette;
    for (int i = 0; i < 16; ++i) {
        // Sixteen distinct entries are made, and pixel indexes (x × 3 + y) mod 16 use every one of
        // them across the 13 by 7 grid.
        palette.push_back({uint8_t(i * 16), uint8_t(255 - i * 9), uint8_t(i * 5), 0});
    }
    bitmap.setPalette(palette);
    for (int32_t y = 0; y < 7; ++y) {
        for (int32_t x = 0; x < 13; ++x) {
            bitmap.scanLine(y)[x] = uint8_t((x * 3 + y) % 16);
        }
    }
    return EncodeBitmapAsBmp(bitmap);
}

std::string ColourJpeg() {
    WorkBitmap bitmap;
    bitmap.create(PixelFormat::pf24bit, 24, 16);
    for (int32_t y = 0; y < 16; ++y) {
        // A 24-bit row is 72 bytes; i × 3 + y × 11 wraps at 256 through the uint8_t cast.
        for (int32_t i = 0; i < 72; ++i) {
            bitmap.scanLine(y)[i] = uint8_t(i * 3 + y * 11);
        }
    }
    return EncodeBitmapAsJpeg(bitmap, 85, false);
}

WorkBitmap DecodeAny(const std::string& bytes) {
    WorkBitmap bitmap;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    // The format is recognised by the JPEG start marker 0xFF 0xD8, and anything else goes to the
    // BMP decoder, which is how a JPEG named .bmp is still read.
    if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xD8) {
        DecodeJpeg(bitmap, data, bytes.size());
    } else {
        DecodeBmp(bitmap, data, bytes.size());
    }
    return bitmap;
}

// What Apply does to a copy: decode, run the effect on the handle, encode in the output's format.
std::string Expected(const std::string& input, int32_t index, bool jpeg) {
    WorkBitmap image = DecodeAny(input);
    // The effect takes the raw handle and returns one, which the bitmap takes back in place of the
    // detached one.
    image.Attach(ApplyImageEffect(image.Detach(), index));
    // The reference for the command's output: JPEG at quality 100 with the flag set, BMP
    // otherwise.
    return jpeg ? EncodeBitmapAsJpeg(image, 100, true) : EncodeBitmapAsBmp(image);
}

class EffectCommandTest : public ::testing::Test {
protected:
    test::ProcessResult Effect(const std::string& index, const std::string& input, const std::string& output) {
        // Arguments go in the order index, input, output.
        return RunProcess(BuiltProgram("lumivane-cli"), {"effect", index, input, output});
    }
    test::TempDir dir;
};

TEST_F(EffectCommandTest, WritesWhatApplyWritesForEachIndexAndOutputType) {
    dir.write("pal.bmp", PalettedBmp());
    dir.write("photo.jpg", ColourJpeg());
    dir.write("jpeg-named.bmp", ColourJpeg()); // recognised by content, not by name
    const struct {
        const char* index;
        int32_t effect;
        const char* input;
        const char* output;
    } cases[] = {
        {"3", 3, "pal.bmp", "out.bmp"},        {"0", 0, "pal.bmp", "same.BMP"},
        {"-1", -1, "pal.bmp", "none.bmp"},     {"99999999999", -1, "pal.bmp", "big.bmp"},
        {"5", 5, "photo.jpg", "blur.jpg"},     {"6", 6, "photo.jpg", "mosaic.JPEG"},
        {"9", 9, "photo.jpg", "again.jpeg"},   {"7", 7, "photo.jpg", "emboss.Bmp"},
        {"8", 8, "jpeg-named.bmp", "neg.bmp"}, {"1", 1, "pal.bmp", "gray.jpg"},
    };
    // Each case pairs the index text with the effect number expected to apply. 99999999999 does
    // not fit in 32 bits and acts as -1, no effect. Output extensions are matched regardless of
    // case.
    for (const auto& c : cases) {
        auto result = Effect(c.index, dir.file(c.input), dir.file(c.output));
        EXPECT_EQ(result.exitCode, 0) << c.output << ": " << result.err;
        EXPECT_EQ(result.err, "");
        const std::string name = c.output;
        // A rough check for the test alone: any .j or .J in the name counts as JPEG, which holds
        // for the names in the table.
        const bool jpeg = name.find(".j") != std::string::npos || name.find(".J") != std::string::npos;
        EXPECT_EQ(dir.read(c.output), Expected(dir.read(c.input), c.effect, jpeg)) << c.output;
    }
    // No effect keeps a BMP's own format.
    EXPECT_EQ(DecodeAny(dir.read("none.bmp")).pixelFormat(), PixelFormat::pf8bit);
    // Effect 3 turns the 8-bit paletted input into 24-bit output.
    EXPECT_EQ(DecodeAny(dir.read("out.bmp")).pixelFormat(), PixelFormat::pf24bit);
}

TEST_F(EffectCommandTest, JpegOutputMatchesTheReferenceEncoderSettings) {
    // cjpeg with quality 100, the float DCT and the simple progression writes the same bytes.
    const std::string cjpeg = "/usr/bin/cjpeg";
    if (!std::filesystem::exists(cjpeg)) {
        GTEST_SKIP() << "cjpeg (libjpeg-turbo-progs) is not installed";
    }
    dir.write("photo.jpg", ColourJpeg());
    ASSERT_EQ(Effect("4", dir.file("photo.jpg"), dir.file("ocean.jpg")).exitCode, 0);
    WorkBitmap image = DecodeAny(dir.read("photo.jpg"));
    image.Attach(ApplyImageEffect(image.Detach(), 4));
    // The effect's result is written as a binary PPM. Rows hold blue, green, red, so each pixel's
    // bytes are reversed into PPM's red, green, blue.
    std::string ppm = "P6\n" + std::to_string(image.width()) + " " + std::to_string(image.height()) + "\n255\n";
    for (int32_t y = 0; y < image.height(); ++y) {
        const uint8_t* row = image.scanLine(y);
        for (int32_t x = 0; x < image.width(); ++x) {
            ppm += char(row[3 * x + 2]);
            ppm += char(row[3 * x + 1]);
            ppm += char(row[3 * x]);
        }
    }
    dir.write("ocean.ppm", ppm);
    auto reference = RunProcess(cjpeg, {"-quality", "100", "-dct", "float", "-progressive", "-outfile",
                                        dir.file("reference.jpg"), dir.file("ocean.ppm")});
    ASSERT_EQ(reference.exitCode, 0) << reference.err;
    // Byte equality with cjpeg's file ties the command's JPEG writer to those three settings.
    EXPECT_EQ(dir.read("ocean.jpg"), dir.read("reference.jpg"));
}

TEST_F(EffectCommandTest, ErrorsExitWithTwoAndAMessage) {
    dir.write("pal.bmp", PalettedBmp());
    dir.write("broken.bmp", "BM not really");
    // A start marker followed by a truncated frame header, so the JPEG decoder is chosen and then
    // fails.
    dir.write("broken.jpg", std::string("\xFF\xD8\xFF\xC0", 4));
    const std::string missing = dir.file("missing.bmp");
    const std::string noFolder = dir.file("no/folder/out.bmp");
    const struct {
        std::vector<std::string> args;
        std::string message; // the whole stderr, or its start when it ends in "..."
    } cases[] = {
        {{"1", missing, dir.file("o.bmp")}, FormatText("ファイル %s は開けません", missing) + "\n"},
        {{"1", dir.file("broken.bmp"), dir.file("o.bmp")}, "ビットマップイメージが不正です\n"},
        {{"1", dir.file("broken.jpg"), dir.file("o.bmp")}, "JPEG エラー #..."},
        {{"1", dir.file("pal.bmp"), noFolder}, FormatText("ファイル %s を作成できません", noFolder) + "\n"},
        {{"x", dir.file("pal.bmp"), dir.file("o.bmp")}, "lumivane-cli effect: INDEX must be an integer..."},
        {{"1.5", dir.file("pal.bmp"), dir.file("o.bmp")}, "lumivane-cli effect: INDEX must be an integer..."},
        {{"", dir.file("pal.bmp"), dir.file("o.bmp")}, "lumivane-cli effect: INDEX must be an integer..."},
        {{"1", dir.file("pal.bmp"), dir.file("o.png")},
         "lumivane-cli effect: OUTPUT must end in .bmp, .jpg or .jpeg..."},
        {{"1", dir.file("pal.bmp")}, "lumivane-cli effect: expected INDEX INPUT OUTPUT\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"effect"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto result = RunProcess(BuiltProgram("lumivane-cli"), args);
        EXPECT_EQ(result.exitCode, 2) << c.message;
        // A message ending in ... is compared only up to those dots, since the rest of stderr is
        // not fixed by the test.
        if (c.message.ends_with("...")) {
            EXPECT_EQ(result.err.substr(0, c.message.size() - 3), c.message.substr(0, c.message.size() - 3));
        } else {
            EXPECT_EQ(result.err, c.message);
        }
    }
    // Of the failing runs that name o.bmp as output, none leaves a file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("o.bmp"))) << "nothing written on an error";
}

} // namespace
} // namespace lumivane
