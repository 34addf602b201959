/*
 * Holds bottom-up, row-padded pixel images in a heap BitmapImage owned by a move-only
 * BitmapHandle, and gives WorkBitmap its accessors, resizing, deep copy and format conversion.
 * MakeImage is the one place images are built: it checks the size, computes a 4-byte-aligned
 * stride and allocates storage through PixelBuffer. A change of size or format of an existing
 * image builds a fresh image and swaps it into the handle, so a throw leaves the old one in place.
 * A WorkBitmap without a handle reports zero size and remembers only a pixel format, and image()
 * creates an empty image on demand. A thread-local budget lets ScopedScanLineFault make scanLine
 * throw after a set number of calls.
 */
#include "lumivane/Bitmap.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "PixelMemory.h"
#include "lumivane/Error.h"

namespace lumivane {

namespace {

// Raised by each BitmapImage constructor, lowered by each destructor and read by LiveBitmapCount;
// relaxed atomics keep the tally exact across threads without ordering any other memory.
std::atomic<std::size_t> g_liveImages{0};
// When zero or more, each scanLine call on this thread spends one, and the call that finds zero
// throws; ScopedScanLineFault sets it and restores it.
thread_local int64_t t_scanLinesAllowed = -1; // negative: no fault armed

// Zero-filled pixel storage that knows its size (the backend needs it to release the block).
class PixelBuffer {
public:
    PixelBuffer() = default;
    // A size of zero leaves m_data null, so an image with zero width or height has no storage and
    // operator bool is false; an allocation failure becomes std::bad_alloc.
    explicit PixelBuffer(std::size_t bytes) : m_bytes(bytes) {
        if (bytes != 0) {
            m_data = static_cast<uint8_t*>(detail::AllocatePixelMemory(bytes));
            if (m_data == nullptr) {
                throw std::bad_alloc();
            }
        }
    }
    // Passes the size recorded at allocation, which is zero after the buffer has been moved from.
    ~PixelBuffer() { detail::FreePixelMemory(m_data, m_bytes); }
    PixelBuffer(PixelBuffer&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)), m_bytes(std::exchange(other.m_bytes, 0)) {}
    PixelBuffer& operator=(PixelBuffer&& other) noexcept {
        if (this != &other) {
            // Releases the current block before taking the other's; the self-move check above
            // keeps a block from being freed while it is still owned.
            detail::FreePixelMemory(m_data, m_bytes);
            m_data = std::exchange(other.m_data, nullptr);
            m_bytes = std::exchange(other.m_bytes, 0);
        }
        return *this;
    }
    uint8_t* get() const { return m_data; }
    explicit operator bool() const { return m_data != nullptr; }

private:
    uint8_t* m_data = nullptr;
    std::size_t m_bytes = 0;
};

// A channel of a 16/32-bit pixel scaled to 0..255.
struct MaskChannel {
    uint32_t mask = 0;
    int shift = 0;
    // Largest raw value of the channel after shifting; mask 0x7C00 gives shift 10 and max 31.
    uint64_t max = 0;
    explicit MaskChannel(uint32_t m) : mask(m) {
        if (m != 0) {
            shift = std::countr_zero(m);
            max = uint64_t{m} >> shift;
        }
    }
    uint8_t operator()(uint32_t pixel) const {
        if (max == 0) {
            return 0;
        }
        uint64_t v = (pixel & mask) >> shift;
        // Scales with rounding to the nearest value: raw 16 with max 31 gives (4080 + 15) / 31 =
        // 132, and raw 31 gives 255; an empty mask always yields 0.
        return static_cast<uint8_t>((v * 255 + max / 2) / max);
    }
};

} // namespace

// Rows are stored bottom-up, each stride bytes long, so bits spans stride * height bytes.
struct BitmapImage {
    PixelFormat format = PixelFormat::pf24bit;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t stride = 0;
    std::vector<PaletteEntry> palette;
    ChannelMasks masks;
    PixelBuffer bits;

    BitmapImage() { g_liveImages.fetch_add(1, std::memory_order_relaxed); }
    ~BitmapImage() { g_liveImages.fetch_sub(1, std::memory_order_relaxed); }
    BitmapImage(const BitmapImage&) = delete;
    BitmapImage& operator=(const BitmapImage&) = delete;

    // y counts from the top while storage is bottom-up: with height 3 and stride 8, y 0 is at
    // offset 16 and y 2 at offset 0; the caller must keep y in range.
    uint8_t* row(int32_t y) const { return bits.get() + std::size_t(height - 1 - y) * stride; }
};

int BitsPerPixel(PixelFormat format) {
    switch (format) {
    case PixelFormat::pf1bit:
        return 1;
    case PixelFormat::pf4bit:
        return 4;
    case PixelFormat::pf8bit:
        return 8;
    case PixelFormat::pf16bit:
        return 16;
    case PixelFormat::pf24bit:
        return 24;
    case PixelFormat::pf32bit:
        return 32;
    }
    // Fallback for a value outside the six listed formats.
    return 24;
}

ChannelMasks DefaultMasks(PixelFormat format) {
    if (format == PixelFormat::pf16bit) {
        // Five bits per channel, red highest.
        return {0x7C00, 0x03E0, 0x001F};
    }
    if (format == PixelFormat::pf32bit) {
        // Eight bits per channel with the top byte outside every mask; other formats get empty
        // masks, which they do not use.
        return {0x00FF0000, 0x0000FF00, 0x000000FF};
    }
    return {};
}

uint32_t RowStride(PixelFormat format, int32_t width) {
    if (width <= 0) {
        return 0;
    }
    // Rounds the row's bits up to whole 32-bit words: width 5 at 24 bits is 120 bits, (120 + 31) /
    // 32 = 4 words, 16 bytes.
    uint64_t bytes = (uint64_t(width) * BitsPerPixel(format) + 31) / 32 * 4;
    // Zero also marks a row too long for 31 bits; MakeImage turns that case into std::bad_alloc.
    return bytes > 0x7FFFFFFF ? 0 : uint32_t(bytes);
}

// ---- BitmapHandle ----

BitmapHandle::BitmapHandle() noexcept = default;

BitmapHandle::~BitmapHandle() {
    delete m_image;
}

// Takes the image through release, so the source handle is left empty.
BitmapHandle::BitmapHandle(BitmapHandle&& other) noexcept : m_image(other.release()) {}

BitmapHandle& BitmapHandle::operator=(BitmapHandle&& other) noexcept {
    if (this != &other) {
        delete m_image;
        m_image = other.release();
    }
    return *this;
}

BitmapImage* BitmapHandle::release() noexcept {
    BitmapImage* image = m_image;
    m_image = nullptr;
    return image;
}

// ---- WorkBitmap ----

namespace {

// Negative sizes throw Error, while zero sizes give an image with no pixel storage.
std::unique_ptr<BitmapImage> MakeImage(PixelFormat format, int32_t width, int32_t height) {
    if (width < 0 || height < 0) {
        throw Error("ビットマップイメージが不正です");
    }
    auto image = std::make_unique<BitmapImage>();
    image->format = format;
    image->width = width;
    image->height = height;
    image->stride = RowStride(format, width);
    if (width > 0 && image->stride == 0) {
        throw std::bad_alloc();
    }
    image->masks = DefaultMasks(format);
    image->bits = PixelBuffer(std::size_t(image->stride) * std::size_t(height));
    return image;
}

} // namespace

void WorkBitmap::Attach(BitmapHandle&& handle) {
    // Moving into a local first empties the caller's handle in every case, including when it is
    // this bitmap's own handle, before the assignment deletes the current image.
    BitmapHandle taken(std::move(handle));
    m_handle = std::move(taken);
}

BitmapHandle WorkBitmap::Detach() {
    if (m_handle) {
        // Keeps the format so pixelFormat and masks still report it once the image has left.
        m_emptyFormat = m_handle.m_image->format;
    }
    return std::move(m_handle);
}

const BitmapImage* WorkBitmap::imageOrNull() const {
    return m_handle.m_image;
}

BitmapImage& WorkBitmap::image() {
    if (!m_handle) {
        // Creates a 0 x 0 image in the remembered format so the setters have somewhere to write.
        m_handle = BitmapHandle(MakeImage(m_emptyFormat, 0, 0).release());
    }
    return *m_handle.m_image;
}

int32_t WorkBitmap::width() const {
    return m_handle ? m_handle.m_image->width : 0;
}
int32_t WorkBitmap::height() const {
    return m_handle ? m_handle.m_image->height : 0;
}
PixelFormat WorkBitmap::pixelFormat() const {
    return m_handle ? m_handle.m_image->format : m_emptyFormat;
}
uint32_t WorkBitmap::stride() const {
    return m_handle ? m_handle.m_image->stride : 0;
}

const std::vector<PaletteEntry>& WorkBitmap::palette() const {
    // A function-local empty vector gives a reference that stays valid when there is no image.
    static const std::vector<PaletteEntry> none;
    return m_handle ? m_handle.m_image->palette : none;
}

void WorkBitmap::setPalette(std::vector<PaletteEntry> palette) {
    // Formats of up to 8 bits allow 2^bits entries (4-bit allows 16); wider formats allow none, so
    // their palette is dropped entirely.
    std::size_t limit = BitsPerPixel(pixelFormat()) <= 8 ? std::size_t{1} << BitsPerPixel(pixelFormat()) : 0;
    if (palette.size() > limit) {
        palette.resize(limit);
    }
    image().palette = std::move(palette);
}

ChannelMasks WorkBitmap::masks() const {
    return m_handle ? m_handle.m_image->masks : DefaultMasks(m_emptyFormat);
}

void WorkBitmap::setMasks(const ChannelMasks& masks) {
    image().masks = masks;
}

const uint8_t* WorkBitmap::storedBits() const {
    return m_handle ? m_handle.m_image->bits.get() : nullptr;
}

void WorkBitmap::create(PixelFormat format, int32_t width, int32_t height) {
    // The new image is built completely before the handle is replaced, so a throw from MakeImage
    // keeps the old image.
    auto fresh = MakeImage(format, width, height);
    m_handle = BitmapHandle(fresh.release());
}

void WorkBitmap::assign(const WorkBitmap& other) {
    if (&other == this) {
        return;
    }
    const BitmapImage* from = other.imageOrNull();
    // An empty source copies only its remembered format.
    if (from == nullptr) {
        m_handle = BitmapHandle();
        m_emptyFormat = other.m_emptyFormat;
        return;
    }
    auto copy = MakeImage(from->format, from->width, from->height);
    copy->palette = from->palette;
    copy->masks = from->masks;
    // A source without storage has zero width or height, so the same-sized copy has none either
    // and nothing is copied.
    if (from->bits) {
        std::memcpy(copy->bits.get(), from->bits.get(), std::size_t(from->stride) * std::size_t(from->height));
    }
    m_handle = BitmapHandle(copy.release());
}

namespace {

// A copy of old at the new size, keeping the pixels that stay inside (anchored at the top-left).
std::unique_ptr<BitmapImage> Resized(const BitmapImage& old, int32_t width, int32_t height) {
    auto fresh = MakeImage(old.format, width, height);
    fresh->palette = old.palette;
    fresh->masks = old.masks;
    // Copies the overlapping rows counted from the top and the overlapping bytes of each row;
    // growing leaves the added area as allocated, and shrinking a stride from 16 to 8 keeps the
    // first 8 bytes of each row.
    int32_t rows = std::min(height, old.height);
    std::size_t bytes = std::min(fresh->stride, old.stride);
    // The bytes check keeps row() from being called on an image without storage.
    for (int32_t y = 0; y < rows && bytes > 0; ++y) {
        std::memcpy(fresh->row(y), old.row(y), bytes);
    }
    return fresh;
}

} // namespace

void WorkBitmap::setWidth(int32_t width) {
    // Calling image() first lets resizing a bitmap without an image keep its remembered format.
    BitmapImage& old = image();
    if (width != old.width) {
        m_handle = BitmapHandle(Resized(old, width, old.height).release());
    }
}

void WorkBitmap::setHeight(int32_t height) {
    BitmapImage& old = image();
    if (height != old.height) {
        m_handle = BitmapHandle(Resized(old, old.width, height).release());
    }
}

uint8_t* WorkBitmap::scanLine(int32_t y) {
    // Forwards to the const overload so both share the range checks and the fault budget.
    return const_cast<uint8_t*>(static_cast<const WorkBitmap&>(*this).scanLine(y));
}

const uint8_t* WorkBitmap::scanLine(int32_t y) const {
    // The budget is checked before the range, so an armed budget is spent even by calls that would
    // fail anyway.
    if (t_scanLinesAllowed >= 0) {
        if (t_scanLinesAllowed == 0) {
            throw Error("走査線のインデックスが範囲を超えています");
        }
        --t_scanLinesAllowed;
    }
    const BitmapImage* img = imageOrNull();
    if (img == nullptr || y < 0 || y >= img->height || !img->bits) {
        throw Error("走査線のインデックスが範囲を超えています");
    }
    return img->row(y);
}

// Writes width * 3 bytes to out in blue, green, red order; out must be that large, and this path
// does not spend the scanLine budget.
void WorkBitmap::convertRowTo24(int32_t y, uint8_t* out) const {
    const BitmapImage* img = imageOrNull();
    if (img == nullptr || y < 0 || y >= img->height) {
        throw Error("走査線のインデックスが範囲を超えています");
    }
    const uint8_t* in = img->row(y);
    const int32_t w = img->width;
    switch (img->format) {
    case PixelFormat::pf24bit:
        std::memcpy(out, in, std::size_t(w) * 3);
        return;
    case PixelFormat::pf1bit:
    case PixelFormat::pf4bit:
    case PixelFormat::pf8bit: {
        // Indices past the end of the palette show black.
        PaletteEntry table[256] = {};
        std::size_t n = std::min<std::size_t>(img->palette.size(), 256);
        std::copy(img->palette.begin(), img->palette.begin() + n, table);
        const int bits = BitsPerPixel(img->format);
        for (int32_t x = 0; x < w; ++x) {
            unsigned index;
            if (bits == 8) {
                index = in[x];
            } else if (bits == 4) {
                // The high nibble holds the left pixel: x 5 reads the low nibble of byte 2.
                index = (x & 1) ? (in[x >> 1] & 0x0F) : (in[x >> 1] >> 4);
            } else {
                // The most significant bit comes first: x 10 reads bit 5 of byte 1.
                index = (in[x >> 3] >> (7 - (x & 7))) & 1;
            }
            out[3 * x] = table[index].blue;
            out[3 * x + 1] = table[index].green;
            out[3 * x + 2] = table[index].red;
        }
        return;
    }
    case PixelFormat::pf16bit:
    case PixelFormat::pf32bit: {
        const bool wide = img->format == PixelFormat::pf32bit;
        // With default 32-bit masks each pixel's bytes are already blue, green, red and an unused
        // byte, so the first three are copied directly.
        if (wide && img->masks == DefaultMasks(PixelFormat::pf32bit)) {
            for (int32_t x = 0; x < w; ++x) {
                out[3 * x] = in[4 * x];
                out[3 * x + 1] = in[4 * x + 1];
                out[3 * x + 2] = in[4 * x + 2];
            }
            return;
        }
        MaskChannel red(img->masks.red), green(img->masks.green), blue(img->masks.blue);
        for (int32_t x = 0; x < w; ++x) {
            // Builds the little-endian pixel value: four bytes for 32-bit, two for 16-bit.
            uint32_t px = wide ? uint32_t(in[4 * x]) | uint32_t(in[4 * x + 1]) << 8 | uint32_t(in[4 * x + 2]) << 16 |
                                     uint32_t(in[4 * x + 3]) << 24
                               : uint32_t(in[2 * x]) | uint32_t(in[2 * x + 1]) << 8;
            out[3 * x] = blue(px);
            out[3 * x + 1] = green(px);
            out[3 * x + 2] = red(px);
        }
        return;
    }
    }
}

void WorkBitmap::setPixelFormat(PixelFormat format) {
    if (!m_handle) {
        m_emptyFormat = format;
        return;
    }
    BitmapImage& old = *m_handle.m_image;
    if (old.format == format) {
        return;
    }
    // An empty image has no pixels to convert, so a new empty image in the target format is
    // enough.
    if (old.width == 0 || old.height == 0) {
        m_handle = BitmapHandle(MakeImage(format, old.width, old.height).release());
        return;
    }
    // Any stored format can reach 24-bit, row by row through convertRowTo24.
    if (format == PixelFormat::pf24bit) {
        auto fresh = MakeImage(PixelFormat::pf24bit, old.width, old.height);
        for (int32_t y = 0; y < old.height; ++y) {
            convertRowTo24(y, fresh->row(y));
        }
        m_handle = BitmapHandle(fresh.release());
        return;
    }
    if (format == PixelFormat::pf32bit) {
        auto fresh = MakeImage(PixelFormat::pf32bit, old.width, old.height);
        // Goes through a 24-bit row; the fourth byte of each pixel is not written, and the new
        // image gets the default 32-bit masks from MakeImage, which match the blue, green, red
        // byte order.
        std::vector<uint8_t> row(std::size_t(old.width) * 3);
        for (int32_t y = 0; y < old.height; ++y) {
            convertRowTo24(y, row.data());
            uint8_t* out = fresh->row(y);
            for (int32_t x = 0; x < old.width; ++x) {
                std::memcpy(out + 4 * x, row.data() + 3 * x, 3);
            }
        }
        m_handle = BitmapHandle(fresh.release());
        return;
    }
    // Converting a non-empty image to a 1-, 4-, 8- or 16-bit format is not supported.
    throw Error("ビットマップイメージが不正です");
}

std::size_t LiveBitmapCount() {
    return g_liveImages.load(std::memory_order_relaxed);
}

// Saves the previous budget so nested scopes restore it in reverse order.
ScopedScanLineFault::ScopedScanLineFault(int64_t rowsAllowed) : m_previous(t_scanLinesAllowed) {
    t_scanLinesAllowed = rowsAllowed;
}

ScopedScanLineFault::~ScopedScanLineFault() {
    t_scanLinesAllowed = m_previous;
}

} // namespace lumivane
