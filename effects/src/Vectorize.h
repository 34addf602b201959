#pragma once

// Pixel loops built several times, the processor choosing at run time: for x86-64-v4 (AVX-512) and for
// AVX2, whose byte shuffles let the vectoriser handle 3-byte pixels, and for the baseline instruction
// set. GCC only: clang does not clone function templates.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && defined(__linux__)
#define LUMIVANE_PIXEL_LOOP __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define LUMIVANE_PIXEL_LOOP
#endif
