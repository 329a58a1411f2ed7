// Inlining hints for the number code's quick paths: the small steps are
// inlined with their digit count a constant, the rare cases kept apart.
#pragma once

#if defined(__GNUC__)
#define SPANREL_ALWAYS_INLINE inline __attribute__((always_inline))
#define SPANREL_NEVER_INLINE __attribute__((noinline))
#else
#define SPANREL_ALWAYS_INLINE inline
#define SPANREL_NEVER_INLINE
#endif
