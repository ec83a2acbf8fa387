/*
 * Picks the vectors for the fast part of decoding and runs the shared block loop with them. Sse2
 * wraps the 16-byte intrinsics under the same names as the Avx2 struct, so one decodeBlocks
 * template serves both widths. Without SSE2 nothing is decoded here and the pointers stay where
 * they are, which leaves every byte to the general decoder.
 */
#include "PayloadBlocks.h"

#include "payload/Avx2.h"

#if defined(__SSE2__)
#include "payload/BlockEngine.h"

#include <emmintrin.h>
#endif

namespace payload {

#if defined(__SSE2__)
namespace {

// SSE2: two 16-byte registers, a 32-byte block.
struct Sse2
{
    using Half = __m128i;
    using Mask = std::uint32_t;
    static constexpr std::size_t Block = 32;

    static Half load(const void* in) { return _mm_loadu_si128(static_cast<const __m128i*>(in)); }
    static void store(void* out, Half bytes) { _mm_storeu_si128(static_cast<__m128i*>(out), bytes); }
    // Bit i is the top bit of byte i; the upper sixteen bits are zero.
    static std::uint32_t topBits(Half bytes) { return std::uint32_t(_mm_movemask_epi8(bytes)); }
    static Half splat(char byte) { return _mm_set1_epi8(byte); }
    static Half equal(Half a, Half b) { return _mm_cmpeq_epi8(a, b); }
    // The compare is signed: bytes from 0x80 up count as negative, below every ASCII byte.
    static Half greater(Half a, Half b) { return _mm_cmpgt_epi8(a, b); }
    static Half either(Half a, Half b) { return _mm_or_si128(a, b); }
    static Half both(Half a, Half b) { return _mm_and_si128(a, b); }
    static Half bothNot(Half a, Half b) { return _mm_andnot_si128(a, b); } // b and not a
    static Half add(Half a, Half b) { return _mm_add_epi8(a, b); }
    static Half positions() { return _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15); }
};

} // namespace

void DecodeWholeBlocks(const unsigned char*& in, const unsigned char* end, char*& out, BlockWidth width)
{
    if (width == BlockWidth::Widest && HasAvx2())
        DecodeWholeBlocksAvx2(in, end, out);
    else
        decodeBlocks<Sse2>(in, end, out);
}
#else
void DecodeWholeBlocks(const unsigned char*&, const unsigned char*, char*&, BlockWidth) {}
#endif

} // namespace payload
