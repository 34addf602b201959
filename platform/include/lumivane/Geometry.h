#pragma once

#include <cstdint>

namespace lumivane {

// A rectangle in screen coordinates: left, top, right and bottom edges (right and bottom exclusive).
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool operator==(const Rect&) const = default;
};

struct Size {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const Size&) const = default;
};

} // namespace lumivane
