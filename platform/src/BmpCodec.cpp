/*
 * Decodes BMP bytes into a WorkBitmap and encodes a WorkBitmap as BMP bytes. DecodeBmp has
 * ReadHeader check every size and offset against the buffer and the pixel limits, then reads plain
 * or run-length rows into a local WorkBitmap and adds its palette or masks. Only then is the image
 * attached to the caller's bitmap, so a malformed file that throws through Invalid leaves the
 * caller's bitmap unchanged. Encoding writes a 40-byte info header, optional masks and a palette,
 * then the stored rows unchanged, because WorkBitmap already keeps them bottom-up and padded to 4
 * bytes.
 */
#include "lumivane/BmpCodec.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "ImageFile.h"
#include "lumivane/Error.h"

namespace lumivane {

namespace {

constexpr char kInvalidBitmap[] = "ビットマップイメージが不正です";
constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
// Compression codes as they appear in the info header.
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiRle4 = 2;
constexpr uint32_t kBiBitfields = 3;

[[noreturn]] void Invalid() {
    throw Error(kInvalidBitmap);
}

// Little-endian reads; the caller must have checked that the bytes exist.
uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool FormatForBits(unsigned bits, PixelFormat& format) {
    switch (bits) {
    case 1:
        format = PixelFormat::pf1bit;
        return true;
    case 4:
        format = PixelFormat::pf4bit;
        return true;
    case 8:
        format = PixelFormat::pf8bit;
        return true;
    case 16:
        format = PixelFormat::pf16bit;
        return true;
    case 24:
        format = PixelFormat::pf24bit;
        return true;
    case 32:
        format = PixelFormat::pf32bit;
        return true;
    default:
        return false;
    }
}

// A mask is one run of set bits (or none).
bool IsContiguous(uint32_t mask) {
    uint64_t m = mask;
    // Adding the lowest set bit carries a single run into one bit above it, leaving a power of
    // two: 0x0F0 + 0x010 = 0x100 passes, while 0x0D0 + 0x010 = 0x0E0 fails; the 64-bit width keeps
    // the carry of a run ending at bit 31.
    uint64_t next = m + (m & (~m + 1));
    return (next & (next - 1)) == 0;
}

struct Header {
    int32_t width = 0;
    int32_t height = 0;
    bool topDown = false;
    unsigned bits = 0;
    uint32_t compression = kBiRgb;
    PixelFormat format = PixelFormat::pf24bit;
    ChannelMasks masks;
    // Byte offsets from the start of the data; entries are 3 bytes after a 12-byte header and 4
    // bytes otherwise.
    std::size_t paletteAt = 0;
    std::size_t paletteCount = 0;
    std::size_t paletteEntrySize = 4;
    std::size_t pixelsAt = 0;
};

// 1. the headers: every field is checked against the bytes present before anything is allocated.
Header ReadHeader(const uint8_t* data, std::size_t size, const DecodeLimits& limits) {
    // Needs the file header, the 4-byte info size that follows it and the 'BM' mark.
    if (size < kFileHeaderSize + 4 || data[0] != 'B' || data[1] != 'M') {
        Invalid();
    }
    Header h;
    const uint32_t offBits = U32(data + 10);
    const uint32_t infoSize = U32(data + 14);
    const bool core = infoSize == kCoreHeaderSize;
    if (!core && infoSize != kInfoHeaderSize && infoSize != 52 && infoSize != 56 && infoSize != 108 &&
        infoSize != 124) {
        Invalid();
    }
    if (size < kFileHeaderSize + infoSize) {
        Invalid();
    }
    const uint8_t* info = data + kFileHeaderSize;
    uint32_t colorsUsed = 0;
    std::size_t afterHeader = kFileHeaderSize + infoSize;
    int64_t height = 0;
    if (core) {
        h.width = U16(info + 4);
        // The 12-byte header has 16-bit unsigned sizes, so they are never negative.
        height = U16(info + 6);
        h.bits = U16(info + 10);
        h.paletteEntrySize = 3;
        if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 24) {
            Invalid();
        }
    } else {
        h.width = int32_t(U32(info + 4));
        // The height is read as signed 32-bit into a 64-bit value, so negating the lowest value
        // cannot overflow; it becomes 2147483648 and fails the check below.
        height = int32_t(U32(info + 8));
        h.bits = U16(info + 14);
        h.compression = U32(info + 16);
        colorsUsed = U32(info + 32);
    }
    if (height < 0) {
        h.topDown = true;
        height = -height;
    }
    if (h.width <= 0 || height <= 0 || height > std::numeric_limits<int32_t>::max()) {
        Invalid();
    }
    h.height = int32_t(height);
    if (!FormatForBits(h.bits, h.format)) {
        Invalid();
    }
    switch (h.compression) {
    case kBiRgb:
        h.masks = DefaultMasks(h.format);
        break;
    case kBiRle8:
    case kBiRle4:
        // RLE8 needs 8 bits and RLE4 needs 4, and neither may be stored top-down.
        if (h.bits != (h.compression == kBiRle8 ? 8u : 4u) || h.topDown) {
            Invalid();
        }
        break;
    case kBiBitfields: {
        if (h.bits != 16 && h.bits != 32) {
            Invalid();
        }
        const uint8_t* masks = info + kInfoHeaderSize; // inside v2-v5 headers, after a plain info header
        // After a 40-byte header the three masks follow it and push the palette and pixels 12
        // bytes later; larger headers hold them at the same spot inside.
        if (infoSize == kInfoHeaderSize) {
            if (size < afterHeader + 12) {
                Invalid();
            }
            afterHeader += 12;
        }
        h.masks = {U32(masks), U32(masks + 4), U32(masks + 8)};
        for (uint32_t m : {h.masks.red, h.masks.green, h.masks.blue}) {
            // Each mask must be a single run of bits, and 16-bit masks must fit in 16 bits.
            if (!IsContiguous(m) || (h.bits == 16 && m > 0xFFFF)) {
                Invalid();
            }
        }
        break;
    }
    default:
        Invalid();
    }
    const uint64_t pixels = uint64_t(h.width) * uint64_t(h.height);
    // Both sizes are at most 2^31 - 1, so the product fits in 64 bits; the limit is the smaller of
    // the caller's and kMaxBitmapPixels, checked before any allocation.
    if (pixels > std::min(limits.maxPixels, kMaxBitmapPixels)) {
        Invalid();
    }
    h.paletteAt = afterHeader;
    if (h.bits <= 8) {
        const uint32_t full = 1u << h.bits;
        if (colorsUsed > full) {
            Invalid();
        }
        // Zero means the full table: 8 bits gives 256 entries, 1024 bytes with 4-byte entries.
        h.paletteCount = colorsUsed != 0 ? colorsUsed : full;
        // size is at least afterHeader from the checks above, so the subtraction cannot wrap.
        if (size - afterHeader < h.paletteCount * h.paletteEntrySize) {
            Invalid();
        }
        afterHeader += h.paletteCount * h.paletteEntrySize;
    }
    // Pixel data may start anywhere from the end of the palette up to the end of the data.
    if (offBits < afterHeader || offBits > size) {
        Invalid();
    }
    h.pixelsAt = offBits;
    return h;
}

void ReadPalette(WorkBitmap& bitmap, const Header& h, const uint8_t* data) {
    std::vector<PaletteEntry> palette(h.paletteCount);
    for (std::size_t i = 0; i < h.paletteCount; ++i) {
        const uint8_t* e = data + h.paletteAt + i * h.paletteEntrySize;
        // The fourth byte of 4-byte entries is ignored.
        palette[i] = {e[0], e[1], e[2], 0};
    }
    bitmap.setPalette(std::move(palette));
}

// 2a. plain rows; the last row may lack its padding.
void ReadPlainRows(WorkBitmap& bitmap, const Header& h, const uint8_t* data, std::size_t size) {
    const uint64_t stride = RowStride(h.format, h.width);
    const uint64_t rowBytes = (uint64_t(h.width) * h.bits + 7) / 8;
    // The last row needs only its unpadded bytes: width 10 at 24 bits gives 30 bytes and stride
    // 32, so height 4 needs 3 * 32 + 30 = 126 bytes.
    if (stride == 0 || (size - h.pixelsAt) < stride * uint64_t(h.height - 1) + rowBytes) {
        Invalid();
    }
    bitmap.create(h.format, h.width, h.height);
    const uint8_t* in = data + h.pixelsAt;
    for (int32_t i = 0; i < h.height; ++i, in += stride) {
        // scanLine counts from the top, so bottom-up files fill rows from height - 1 upward.
        std::memcpy(bitmap.scanLine(h.topDown ? i : h.height - 1 - i), in, rowBytes);
    }
}

// 2b. run-length encoded rows (always bottom-up). Pixels that no command sets keep index 0; runs that
// go past the right border are cut there; the data may end without an end-of-bitmap mark, but not in
// the middle of a command.
void ReadRleRows(WorkBitmap& bitmap, const Header& h, const uint8_t* data, std::size_t size) {
    bitmap.create(h.format, h.width, h.height);
    const bool rle8 = h.compression == kBiRle8;
    std::size_t p = h.pixelsAt;
    int64_t x = 0;
    int64_t row = 0; // counted from the bottom
    // Row 0 of the run-length data is the bottom row of the image.
    uint8_t* line = bitmap.scanLine(h.height - 1);
    // Pixels past the right border are dropped but still advance x; in 4-bit data an even x takes
    // the high nibble.
    auto put = [&](uint8_t value) {
        if (x < h.width) {
            if (rle8) {
                line[x] = value;
            } else if (x & 1) {
                line[x >> 1] = uint8_t((line[x >> 1] & 0xF0) | (value & 0x0F));
            } else {
                line[x >> 1] = uint8_t((line[x >> 1] & 0x0F) | (value << 4));
            }
        }
        ++x;
    };
    while (p < size) {
        if (size - p < 2) {
            Invalid();
        }
        const uint8_t count = data[p];
        const uint8_t code = data[p + 1];
        p += 2;
        if (count > 0) {
            // Writes only the pixels that fit and counts the rest: width 10, x 8 and count 5 write
            // 2 pixels and leave x at 13.
            const unsigned n = std::min<int64_t>(count, std::max<int64_t>(h.width - x, 0));
            for (unsigned i = 0; i < n; ++i) {
                put(rle8 ? code : ((i & 1) ? code & 0x0F : code >> 4));
            }
            x += count - n;
            continue;
        }
        // Code 0 ends the line and code 2 moves dx right and dy rows up.
        if (code == 0 || code == 2) {
            int64_t dx = 0;
            int64_t dy = 1;
            if (code == 2) {
                if (size - p < 2) {
                    Invalid();
                }
                dx = data[p];
                dy = data[p + 1];
                p += 2;
            }
            x = code == 0 ? 0 : x + dx;
            row += dy;
            // Moving past the top row ends decoding without an error.
            if (row >= h.height) {
                break;
            }
            // A move with dy 0 stays on the current row.
            if (dy != 0) {
                line = bitmap.scanLine(int32_t(h.height - 1 - row));
            }
            continue;
        }
        if (code == 1) {
            break;
        }
        // An absolute run of code pixels: one byte each in RLE8 and two per byte in RLE4, padded
        // to an even length; RLE4 with code 5 reads 3 bytes and skips 4.
        const std::size_t bytes = rle8 ? code : (code + 1u) / 2;
        const std::size_t padded = (bytes + 1) & ~std::size_t{1};
        if (size - p < padded) {
            Invalid();
        }
        for (unsigned i = 0; i < code; ++i) {
            const uint8_t byte = data[p + (rle8 ? i : i / 2)];
            put(rle8 ? byte : ((i & 1) ? byte & 0x0F : byte >> 4));
        }
        p += padded;
    }
}

} // namespace

void DecodeBmp(WorkBitmap& bitmap, const uint8_t* data, std::size_t size, const DecodeLimits& limits) {
    if (data == nullptr) {
        Invalid();
    }
    const Header h = ReadHeader(data, size, limits);
    WorkBitmap decoded;
    if (h.compression == kBiRle8 || h.compression == kBiRle4) {
        ReadRleRows(decoded, h, data, size);
    } else {
        ReadPlainRows(decoded, h, data, size);
    }
    // Indexed formats get the file's palette, 16- and 32-bit images get the masks the header
    // chose, and 24-bit images need neither.
    if (h.bits <= 8) {
        ReadPalette(decoded, h, data);
    } else if (h.bits != 24) {
        decoded.setMasks(h.masks);
    }
    bitmap.Attach(decoded.Detach());
}

void LoadBitmapFromFile(WorkBitmap& bitmap, const std::string& path) {
    const detail::FileBytes bytes = detail::ReadImageFile(path);
    DecodeBmp(bitmap, bytes.data(), bytes.size);
}

namespace {

void Put16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

} // namespace

void WriteBitmapAsBmp(const WorkBitmap& bitmap, const ByteWriter& write) {
    const PixelFormat format = bitmap.pixelFormat();
    const int bits = BitsPerPixel(format);
    std::vector<PaletteEntry> palette;
    if (bits <= 8) {
        palette = bitmap.palette();
        if (palette.empty()) {
            palette.resize(std::size_t{1} << bits);
        }
    }
    // Masks are written, with bitfields compression, only when they differ from the defaults for
    // the format.
    const bool bitfields = (bits == 16 || bits == 32) && bitmap.masks() != DefaultMasks(format);
    const uint32_t imageSize = bitmap.stride() * uint32_t(bitmap.height());
    // With an 8-bit image and 256 colours: 14 + 40 + 1024 = 1078.
    const uint32_t offBits = kFileHeaderSize + kInfoHeaderSize + (bitfields ? 12 : 0) + uint32_t(palette.size()) * 4;

    std::vector<uint8_t> head(offBits, 0);
    head[0] = 'B';
    head[1] = 'M';
    Put32(&head[2], offBits + imageSize);
    Put32(&head[10], offBits);
    uint8_t* info = &head[kFileHeaderSize];
    Put32(info, kInfoHeaderSize);
    Put32(info + 4, uint32_t(bitmap.width()));
    // Bytes the header does not set stay zero from the buffer's initial fill.
    Put32(info + 8, uint32_t(bitmap.height())); // positive: rows bottom-up
    Put16(info + 12, 1);
    Put16(info + 14, uint32_t(bits));
    Put32(info + 16, bitfields ? kBiBitfields : kBiRgb);
    Put32(info + 20, imageSize);
    Put32(info + 32, uint32_t(palette.size()));
    uint8_t* p = info + kInfoHeaderSize;
    if (bitfields) {
        const ChannelMasks m = bitmap.masks();
        Put32(p, m.red);
        Put32(p + 4, m.green);
        Put32(p + 8, m.blue);
        p += 12;
    }
    for (const PaletteEntry& e : palette) {
        p[0] = e.blue;
        p[1] = e.green;
        p[2] = e.red;
        p[3] = 0;
        p += 4;
    }
    write(std::string_view(reinterpret_cast<const char*>(head.data()), head.size()));
    if (imageSize > 0) {
        // The stored rows go out unchanged, bottom-up and padded to 4 bytes as the header
        // declares.
        write(std::string_view(reinterpret_cast<const char*>(bitmap.storedBits()), imageSize));
    }
}

std::string EncodeBitmapAsBmp(const WorkBitmap& bitmap) {
    std::string bytes;
    WriteBitmapAsBmp(bitmap, [&bytes](std::string_view chunk) { bytes.append(chunk); });
    return bytes;
}

void SaveBitmapToFile(const WorkBitmap& bitmap, const std::string& path) {
    detail::WriteImageFile(path, [&bitmap](const ByteWriter& write) { WriteBitmapAsBmp(bitmap, write); });
}

} // namespace lumivane
