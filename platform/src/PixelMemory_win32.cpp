/*
 * Zero-filled heap storage for pixels; FreePixelMemory ignores the size it is given.
 */
#include <cstdlib>

#include "PixelMemory.h"

namespace lumivane::detail {

void* AllocatePixelMemory(std::size_t bytes) {
    return std::calloc(bytes == 0 ? 1 : bytes, 1);
}

void FreePixelMemory(void* memory, std::size_t) noexcept {
    std::free(memory);
}

} // namespace lumivane::detail
