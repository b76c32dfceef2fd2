// bitcount.h - the bit count of a bitboard with the processor's own
// instruction where it has one.
//
// A function marked POPCOUNT_CLONES is built twice, once for processors with
// the POPCNT instruction and once for any x86-64; the loader picks the one
// that fits the processor it runs on (an ifunc, resolved once at start-up).
// Inside the second, __builtin_popcountll is the compiler's software count,
// so both give the same numbers. Where the loader cannot pick (not ELF, or
// not x86-64) the function is built once, for the target; so it is under
// ThreadSanitizer, whose runtime is not ready yet when the loader picks.
#pragma once

#if defined(__x86_64__) && defined(__ELF__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(__POPCNT__) && !defined(__SANITIZE_THREAD__) && !defined(KELVARO_NO_CLONES)
#define POPCOUNT_CLONES __attribute__((target_clones("popcnt", "default")))
#else
#define POPCOUNT_CLONES
#endif

// What a POPCOUNT_CLONES function calls is built into each clone only when
// it is inlined there; a call would reach a single copy built for any x86-64.
#if defined(__GNUC__)
#define CLONE_INLINE inline __attribute__((always_inline))
#else
#define CLONE_INLINE inline
#endif
