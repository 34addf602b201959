#pragma once

// Pixel loops built twice where the compiler can choose at run time: once for AVX2, whose byte
// shuffles let the vectoriser handle 3-byte pixels, and once for the baseline instruction set.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && defined(__linux__)
#define LUMIVANE_PIXEL_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define LUMIVANE_PIXEL_LOOP
#endif
