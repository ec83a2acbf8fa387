#include "SameLengthReplace.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace payload {
namespace {

// The next occurrence of `needle` in [from, end), or end. Sixteen places at a time are tested on the needle's
// first and last byte together, so the search runs near memchr's speed whatever the text holds.
const char* findNext(const char* from, const char* end, std::string_view needle)
{
    const std::size_t length = needle.size();
#if defined(__SSE2__)
    constexpr std::size_t Block = 16;
    const __m128i first = _mm_set1_epi8(needle.front());
    const __m128i last = _mm_set1_epi8(needle.back());
    for (; std::size_t(end - from) >= Block + length - 1; from += Block) {
        const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + length - 1));
        auto candidates =
            unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(starts, first), _mm_cmpeq_epi8(ends, last))));
        for (; candidates != 0; candidates &= candidates - 1) {
            const char* at = from + std::countr_zero(candidates);
            if (std::memcmp(at + 1, needle.data() + 1, length - 2) == 0)
                return at;
        }
    }
#endif
    const auto rest = std::string_view(from, std::size_t(end - from)).find(needle);
    return rest == std::string_view::npos ? end : from + rest;
}

} // namespace

void ReplaceSameLength(char* text, qsizetype done, qsizetype size, std::string_view needle,
                       std::string_view replacement)
{
    Q_ASSERT(needle.size() >= 2 && needle.size() == replacement.size());
    char* const end = text + size;
    // An occurrence that the last call saw only the start of begins at most a needle less one byte before `done`.
    char* at = text + std::max<qsizetype>(0, done - qsizetype(needle.size()) + 1);
    for (at = const_cast<char*>(findNext(at, end, needle)); at != end;
         at = const_cast<char*>(findNext(at + needle.size(), end, needle)))
        std::memcpy(at, replacement.data(), replacement.size());
}

} // namespace payload
