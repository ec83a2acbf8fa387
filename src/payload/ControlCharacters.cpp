#include "ControlCharacters.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace payload {

qsizetype FirstControlCharacter(const char* text, qsizetype from, qsizetype until, qsizetype size)
{
    constexpr uchar C1Lead = 0xC2; // UTF-8 of U+0080 to U+00BF, the C1 controls among them
    const auto* bytes = reinterpret_cast<const uchar*>(text);
    // Result texts run to tens of MiB and almost never hold one: sixteen bytes at a time.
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
