#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

#include "PixelMemory.h"

namespace lumivane::detail {

namespace {

// Large images get their own mapping in 2 MiB pages where the system offers them: a 4K-page mapping
// costs one page fault per 4 KiB on first touch, which for a freshly made effect destination costs
// more than the effect itself. Small images come from the ordinary heap.
constexpr std::size_t kLargePage = std::size_t{2} << 20;
constexpr std::size_t kMappedFrom = 2 * kLargePage;

std::size_t MappedSize(std::size_t bytes) {
    return (bytes + kLargePage - 1) / kLargePage * kLargePage;
}

} // namespace

void* AllocatePixelMemory(std::size_t bytes) {
    if (bytes < kMappedFrom) {
        return std::calloc(bytes == 0 ? 1 : bytes, 1);
    }
    const std::size_t size = MappedSize(bytes);
    // Map one large page more than needed and trim, so that the block starts on a large-page boundary.
    void* raw = mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) {
        return nullptr;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kLargePage - 1) / kLargePage * kLargePage;
    if (aligned > start) {
        munmap(raw, aligned - start);
    }
    const std::uintptr_t tail = aligned + size;
    const std::uintptr_t end = start + size + kLargePage;
    if (end > tail) {
        munmap(reinterpret_cast<void*>(tail), end - tail);
    }
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE); // a hint; failure changes nothing
#endif
    return reinterpret_cast<void*>(aligned);
}

void FreePixelMemory(void* memory, std::size_t bytes) noexcept {
    if (memory == nullptr) {
        return;
    }
    if (bytes < kMappedFrom) {
        std::free(memory);
        return;
    }
    munmap(memory, MappedSize(bytes));
}

} // namespace lumivane::detail
