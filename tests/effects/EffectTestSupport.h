/*
 * Builds 24-bit test images from rows of pixels and reads them back the same way. Pixels are
 * written and read straight through scan lines, 3 bytes each in b, g, r order. Pixels and FormatOf
 * take the caller's handle into a WorkBitmap and detach it back afterwards, so the caller still
 * owns the image once they return.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "lumivane/Bitmap.h"

namespace lumivane::test {

// The field order matches the byte layout used here: b at offset 0, g at 1, r at 2.
struct Bgr {
    uint8_t b = 0, g = 0, r = 0;
    bool operator==(const Bgr&) const = default;
};

// A 24-bit image from rows of pixels (top row first).
inline BitmapHandle MakeImage(const std::vector<std::vector<Bgr>>& rows) {
    WorkBitmap bitmap;
    // rows.at(0) throws on an empty grid; every row is taken to be as wide as the first.
    bitmap.create(PixelFormat::pf24bit, int32_t(rows.at(0).size()), int32_t(rows.size()));
    for (int32_t y = 0; y < bitmap.height(); ++y) {
        for (int32_t x = 0; x < bitmap.width(); ++x) {
            uint8_t* p = bitmap.scanLine(y) + 3 * x;
            p[0] = rows[y][x].b;
            p[1] = rows[y][x].g;
            p[2] = rows[y][x].r;
        }
    }
    return bitmap.Detach();
}

inline BitmapHandle Uniform(int32_t width, int32_t height, Bgr colour) {
    return MakeImage(std::vector<std::vector<Bgr>>(height, std::vector<Bgr>(width, colour)));
}

// A 24-bit image of pseudo-random pixels.
inline BitmapHandle RandomImage(int32_t width, int32_t height, uint32_t seed) {
    std::vector<std::vector<Bgr>> rows(height, std::vector<Bgr>(width));
    uint32_t state = seed;
    for (auto& row : rows) {
        for (Bgr& p : row) {
            // Unsigned arithmetic wraps mod 2^32, so a given seed always yields the same image,
            // which tests rely on when comparing two runs.
            state = state * 1664525u + 1013904223u;
            // The top three bytes of the state become b, g and r.
            p = {uint8_t(state >> 24), uint8_t(state >> 16), uint8_t(state >> 8)};
        }
    }
    return MakeImage(rows);
}

// The pixels of an image, which the test owns and gives back through `handle`.
inline std::vector<std::vector<Bgr>> Pixels(BitmapHandle& handle) {
    WorkBitmap bitmap;
    bitmap.Attach(std::move(handle));
    // For any format other than 24-bit, this grid of the image's size stays all zero.
    std::vector<std::vector<Bgr>> rows(bitmap.height(), std::vector<Bgr>(bitmap.width()));
    if (bitmap.pixelFormat() == PixelFormat::pf24bit) {
        for (int32_t y = 0; y < bitmap.height(); ++y) {
            for (int32_t x = 0; x < bitmap.width(); ++x) {
                const uint8_t* p = bitmap.scanLine(y) + 3 * x;
                rows[y][x] = {p[0], p[1], p[2]};
            }
        }
    }
    // Give ownership back so the caller's handle is valid again.
    handle = bitmap.Detach();
    return rows;
}

inline PixelFormat FormatOf(BitmapHandle& handle) {
    WorkBitmap bitmap;
    bitmap.Attach(std::move(handle));
    const PixelFormat format = bitmap.pixelFormat();
    handle = bitmap.Detach();
    return format;
}

} // namespace lumivane::test
