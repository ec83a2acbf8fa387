#include "PayloadBlocks.h"

#if defined(__x86_64__) && defined(__GNUC__)
// Everything included before the region below keeps its plain x86-64 code; only this file's own functions are
// compiled for AVX2, and they run only where the processor has it.
#include "payload/PayloadEntities.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "payload/BlockEngine.h"

namespace payload {
namespace {

// AVX2: two 32-byte registers, a 64-byte block.
struct Avx2
{
    using Half = __m256i;
    using Mask = std::uint64_t;
    static constexpr std::size_t Block = 64;

    static Half load(const void* in) { return _mm256_loadu_si256(static_cast<const __m256i*>(in)); }
    static void store(void* out, Half bytes) { _mm256_storeu_si256(static_cast<__m256i*>(out), bytes); }
    static std::uint32_t topBits(Half bytes) { return std::uint32_t(_mm256_movemask_epi8(bytes)); }
    static Half splat(char byte) { return _mm256_set1_epi8(byte); }
    static Half equal(Half a, Half b) { return _mm256_cmpeq_epi8(a, b); }
    static Half greater(Half a, Half b) { return _mm256_cmpgt_epi8(a, b); }
    static Half either(Half a, Half b) { return _mm256_or_si256(a, b); }
    static Half both(Half a, Half b) { return _mm256_and_si256(a, b); }
    static Half bothNot(Half a, Half b) { return _mm256_andnot_si256(a, b); } // b and not a
    static Half add(Half a, Half b) { return _mm256_add_epi8(a, b); }
    static Half positions()
    {
        return _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                                24, 25, 26, 27, 28, 29, 30, 31);
    }
};

} // namespace

void DecodeWholeBlocksAvx2(const unsigned char*& in, const unsigned char* end, char*& out)
{
    decodeBlocks<Avx2>(in, end, out);
}

} // namespace payload

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#else
namespace payload {
void DecodeWholeBlocksAvx2(const unsigned char*&, const unsigned char*, char*&) {}
} // namespace payload
#endif
