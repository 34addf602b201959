#pragma once

// Pixel loops built several times, the processor choosing at run time: for x86-64-v4 (AVX-512) and for
// AVX2, whose byte shuffles let the vectoriser handle 3-byte pixels, and for the baseline instruction
// set. GCC only: clang does not clone function templates.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && defined(__linux__)
#define LUMIVANE_PIXEL_LOOP __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define LUMIVANE_PIXEL_LOOP
#endif

// Hand-written AVX2 and AVX-512 (with VBMI and VNNI) loops, compiled for their instruction sets by function
// attributes (GCC and clang) and called only when the processor reports them; every other build (or one with
// LUMIVANE_PORTABLE_LOOPS defined) uses the portable loops.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(LUMIVANE_PORTABLE_LOOPS)
#include <immintrin.h>
#define LUMIVANE_X86_AVX2 1
#define LUMIVANE_AVX2 __attribute__((target("avx2")))
#define LUMIVANE_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vnni")))
#else
#define LUMIVANE_X86_AVX2 0
#define LUMIVANE_AVX2
#define LUMIVANE_AVX512
#endif
