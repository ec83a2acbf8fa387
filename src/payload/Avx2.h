#pragma once

// Where this processor has AVX2, code built for it may run: x86-64 with GCC or Clang, which can build a function for
// AVX2 alone (QUENDRIX_AVX2) and choose it at run time.
#if defined(__x86_64__) && defined(__GNUC__)
#define QUENDRIX_AVX2_BUILT 1
#define QUENDRIX_AVX2 __attribute__((target("avx2")))
#else
#define QUENDRIX_AVX2_BUILT 0
#define QUENDRIX_AVX2
#endif

namespace payload {

inline bool HasAvx2()
{
#if QUENDRIX_AVX2_BUILT
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

} // namespace payload
