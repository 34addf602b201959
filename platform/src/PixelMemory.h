#pragma once

#include <cstddef>

// Storage of bitmap pixels, one backend per platform (PixelMemory_posix.cpp, PixelMemory_win32.cpp).
namespace lumivane::detail {

// Zero-filled storage of at least `bytes` bytes; nullptr when the system has none.
void* AllocatePixelMemory(std::size_t bytes);
// Releases storage from AllocatePixelMemory; `bytes` is the size it was asked for.
void FreePixelMemory(void* memory, std::size_t bytes) noexcept;

} // namespace lumivane::detail
