#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace lumivane {

// Bits per pixel of a bitmap. 1, 4 and 8 bits index a palette; 16 and 32 bits hold channel masks
// (5-5-5 and 8-8-8 unless the image came with others); 24 bits are blue, green, red bytes.
enum class PixelFormat { pf1bit, pf4bit, pf8bit, pf16bit, pf24bit, pf32bit };

int BitsPerPixel(PixelFormat format);

// One palette entry, in the byte order of a BMP file's colour table.
struct PaletteEntry {
    uint8_t blue = 0;
    uint8_t green = 0;
    uint8_t red = 0;
    uint8_t reserved = 0;
    bool operator==(const PaletteEntry&) const = default;
};

// Channel masks of a 16- or 32-bit image.
struct ChannelMasks {
    uint32_t red = 0;
    uint32_t green = 0;
    uint32_t blue = 0;
    bool operator==(const ChannelMasks&) const = default;
};

ChannelMasks DefaultMasks(PixelFormat format); // 5-5-5 for 16 bits, 8-8-8 for 32 bits, zero otherwise

// Bytes of one stored row: width * bits rounded up to a multiple of 4 bytes. Zero when it would not
// fit in 31 bits.
uint32_t RowStride(PixelFormat format, int32_t width);

// Images larger than this many pixels are refused by the decoders.
constexpr uint64_t kMaxBitmapPixels = uint64_t{1} << 28;

struct BitmapImage; // the image behind a handle (Bitmap.cpp)

// Owner of one image, the stand-in for a device-independent bitmap handle. Move-only: at any
// moment exactly one handle owns an image, and destroying the handle destroys the image.
// A default-constructed or moved-from handle owns nothing.
class BitmapHandle {
public:
    BitmapHandle() noexcept;
    ~BitmapHandle();
    BitmapHandle(BitmapHandle&& other) noexcept;
    BitmapHandle& operator=(BitmapHandle&& other) noexcept;
    BitmapHandle(const BitmapHandle&) = delete;
    BitmapHandle& operator=(const BitmapHandle&) = delete;

    explicit operator bool() const noexcept { return m_image != nullptr; }
    // Identity of the image owned, for comparing handles (nullptr when none).
    const void* id() const noexcept { return m_image; }

private:
    friend class WorkBitmap;
    explicit BitmapHandle(BitmapImage* image) noexcept : m_image(image) {}
    BitmapImage* release() noexcept;
    BitmapImage* m_image = nullptr;
};

// The bitmap object: attaches one handle and gives access to its pixels. Rows are numbered from 0
// at the top, whatever the storage order (images are stored bottom-up, as BMP files hold them);
// each row takes RowStride bytes; a 24-bit pixel x is the bytes blue, green, red at 3x, 3x+1, 3x+2.
// New pixel storage is zero-filled. Destroying the object destroys the image it still holds.
class WorkBitmap {
public:
    WorkBitmap() = default;
    ~WorkBitmap() = default;
    WorkBitmap(const WorkBitmap&) = delete;
    WorkBitmap& operator=(const WorkBitmap&) = delete;
    WorkBitmap(WorkBitmap&&) noexcept = default;
    WorkBitmap& operator=(WorkBitmap&&) noexcept = default;

    // Takes ownership of handle's image; the image held before is destroyed.
    void Attach(BitmapHandle&& handle);
    // Gives up the image; the object is empty afterwards (0 x 0, its pixel format kept).
    BitmapHandle Detach();
    bool empty() const { return !m_handle; }

    int32_t width() const;
    int32_t height() const;
    PixelFormat pixelFormat() const;
    uint32_t stride() const;

    // Converts the image, keeping what it shows; 24 bits from any format. Other conversions are
    // only defined for an empty object or from 24 bits to 32 bits.
    void setPixelFormat(PixelFormat format);
    // Change the size keeping the pixels that remain inside; new pixels are zero.
    void setWidth(int32_t width);
    void setHeight(int32_t height);
    // Replaces the image with a fresh zero-filled one of this format and size.
    void create(PixelFormat format, int32_t width, int32_t height);
    // Replaces the image with a copy of other's image (size, format, palette, masks, pixels).
    void assign(const WorkBitmap& other);

    // Address of row y (0 = top). Throws lumivane::Error when y is outside the image.
    uint8_t* scanLine(int32_t y);
    const uint8_t* scanLine(int32_t y) const;

    // Palette of 1/4/8-bit images (up to 2^bits entries; indices past its end show black).
    const std::vector<PaletteEntry>& palette() const;
    void setPalette(std::vector<PaletteEntry> palette);
    // Masks of 16/32-bit images.
    ChannelMasks masks() const;
    void setMasks(const ChannelMasks& masks);

    // The rows as stored: bottom row first, stride() bytes each, padding zero unless written.
    const uint8_t* storedBits() const;

    // Writes row y of the image, converted to 24-bit blue, green, red, into out (3 * width bytes).
    void convertRowTo24(int32_t y, uint8_t* out) const;

private:
    BitmapImage& image();
    const BitmapImage* imageOrNull() const;
    BitmapHandle m_handle;
    PixelFormat m_emptyFormat = PixelFormat::pf24bit;
};

// How many images exist at this moment in this process (to check that nothing leaks).
std::size_t LiveBitmapCount();

// Test hook: after `rowsAllowed` further scanLine calls on this thread, scanLine fails with
// lumivane::Error, as the platform refusing a row address would. Restored when the object ends.
class ScopedScanLineFault {
public:
    explicit ScopedScanLineFault(int64_t rowsAllowed);
    ~ScopedScanLineFault();
    ScopedScanLineFault(const ScopedScanLineFault&) = delete;
    ScopedScanLineFault& operator=(const ScopedScanLineFault&) = delete;

private:
    int64_t m_previous;
};

// Where encoders put their bytes; it may throw to stop the encoding.
using ByteWriter = std::function<void(std::string_view bytes)>;

// Limits for decoders run on untrusted bytes (fuzzing): images above maxPixels are refused with the
// format's usual error.
struct DecodeLimits {
    uint64_t maxPixels = kMaxBitmapPixels;
};

} // namespace lumivane
