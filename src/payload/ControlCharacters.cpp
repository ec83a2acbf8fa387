/*
 * Scans UTF-8 text for the first byte of a control character, in steps that narrow as the range
 * runs out: 32 bytes at a time with AVX2, then 16 with SSE2, then one by one. Each stage goes on
 * from the place where the one before stopped, and a hit returns at once. `until` bounds where a
 * control may start and `size` bounds what may be read, so a C1 lead at until - 1 is still judged
 * by the byte after it.
 */
#include "ControlCharacters.h"

#include "payload/Avx2.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if QUENDRIX_AVX2_BUILT
#include <immintrin.h>
#endif

namespace payload {
namespace {

constexpr uchar C1Lead = 0xC2; // UTF-8 of U+0080 to U+00BF, the C1 controls among them

#if QUENDRIX_AVX2_BUILT
// Thirty-two bytes at a time: the first control at or after `from`, or where the blocks stopped (`found` false).
QUENDRIX_AVX2 qsizetype blocksAvx2(const uchar* bytes, qsizetype from, qsizetype until, qsizetype size, bool& found)
{
    const __m256i highestControl = _mm256_set1_epi8(0x1F);
    const __m256i del = _mm256_set1_epi8(0x7F);
    const __m256i c1Lead = _mm256_set1_epi8(char(C1Lead));
    const __m256i topThreeBits = _mm256_set1_epi8(char(0xE0));
    const __m256i c1Second = _mm256_set1_epi8(char(0x80));
    // The load of `next` reaches one byte past the block, so 33 bytes must lie inside the text:
    // with `from` 0 and `size` 32 no block runs here, and the later loops take those bytes.
    for (; from + 32 <= until && from + 33 <= size; from += 32) {
        const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + from));
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + from + 1));
        // The unsigned minimum with 0x1F leaves a byte unchanged only if it is 0x00 to 0x1F; a
        // signed compare would take bytes from 0x80 up for small ones too.
        const __m256i control = _mm256_cmpeq_epi8(_mm256_min_epu8(block, highestControl), block);
        // `next` holds the byte after each place: 0xC2 0x85 matches, as 0x85 & 0xE0 is 0x80, while
        // 0xC2 0xA9 gives 0xA0 and does not.
        const __m256i c1 = _mm256_and_si256(_mm256_cmpeq_epi8(block, c1Lead),
                                            _mm256_cmpeq_epi8(_mm256_and_si256(next, topThreeBits), c1Second));
        const __m256i any = _mm256_or_si256(_mm256_or_si256(control, _mm256_cmpeq_epi8(block, del)), c1);
        if (const auto mask = unsigned(_mm256_movemask_epi8(any))) {
            found = true;
            // The lowest set bit is the earliest byte; the mask is not zero here, which
            // __builtin_ctz needs.
            return from + __builtin_ctz(mask);
        }
    }
    return from;
}
#endif

} // namespace

qsizetype FirstControlCharacter(const char* text, qsizetype from, qsizetype until, qsizetype size)
{
    const auto* bytes = reinterpret_cast<const uchar*>(text);
    // Result texts run to tens of MiB and almost never hold one: a block of bytes at a time.
#if QUENDRIX_AVX2_BUILT
    if (HasAvx2()) {
        bool found = false;
        from = blocksAvx2(bytes, from, until, size, found);
        if (found)
            return from;
    }
#endif
#if defined(__SSE2__)
    const __m128i highestControl = _mm_set1_epi8(0x1F);
    const __m128i del = _mm_set1_epi8(0x7F);
    const __m128i c1Lead = _mm_set1_epi8(char(C1Lead));
    const __m128i topThreeBits = _mm_set1_epi8(char(0xE0));
    const __m128i c1Second = _mm_set1_epi8(char(0x80)); // 0x80 to 0x9F, under the top three bits
    for (; from + 16 <= until && from + 17 <= size; from += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + from));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + from + 1));
        const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(block, highestControl), block);
        const __m128i c1 =
            _mm_and_si128(_mm_cmpeq_epi8(block, c1Lead), _mm_cmpeq_epi8(_mm_and_si128(next, topThreeBits), c1Second));
        const __m128i found = _mm_or_si128(_mm_or_si128(control, _mm_cmpeq_epi8(block, del)), c1);
        if (const int mask = _mm_movemask_epi8(found))
            return from + __builtin_ctz(unsigned(mask));
    }
#endif
    for (; from < until; ++from) {
        const uchar c = bytes[from];
        if (c < 0x20 || c == 0x7F ||
            (c == C1Lead && from + 1 < size && bytes[from + 1] >= 0x80 && bytes[from + 1] <= 0x9F))
            return from;
    }
    return until;
}

} // namespace payload
