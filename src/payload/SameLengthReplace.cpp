#include "SameLengthReplace.h"

#include "payload/Avx2.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if QUENDRIX_AVX2_BUILT
#include <immintrin.h>
#endif

namespace payload {
namespace {

// Whether the needle stands at `at`, its first and last byte known to match. An id of eight bytes is compared as
// one number: a call to memcmp for each would cost more than the search.
bool standsAt(const char* at, std::string_view needle)
{
    if (needle.size() == sizeof(std::uint64_t)) {
        std::uint64_t here;
        std::uint64_t wanted;
        std::memcpy(&here, at, sizeof here);
        std::memcpy(&wanted, needle.data(), sizeof wanted);
        return here == wanted;
    }
    return std::memcmp(at + 1, needle.data() + 1, needle.size() - 2) == 0;
}

// Puts the replacement at `at`; one of eight bytes as one number, for the same reason.
void putAt(char* at, std::string_view replacement)
{
    if (replacement.size() == sizeof(std::uint64_t))
        std::memcpy(at, replacement.data(), sizeof(std::uint64_t));
    else
        std::memcpy(at, replacement.data(), replacement.size());
}

#if QUENDRIX_AVX2_BUILT
// The places in the thirty-two from `from` where the needle's first and last byte stand.
QUENDRIX_AVX2 std::uint64_t candidatesAvx2(const char* from, std::size_t length, __m256i first, __m256i last)
{
    const __m256i starts = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    const __m256i ends = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + length - 1));
    return unsigned(
        _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(starts, first), _mm256_cmpeq_epi8(ends, last))));
}

// Replaces every occurrence that starts in the blocks of sixty-four it goes through, tested on the needle's first and
// last byte together, and returns where the search goes on. A block is read whole before any of it is replaced: a
// replacement written just before a read of the same bytes holds the read up until it is stored.
QUENDRIX_AVX2 char* replaceInBlocksAvx2(char* from, const char* end, std::string_view needle,
                                        std::string_view replacement)
{
    const std::size_t length = needle.size();
    constexpr std::size_t Block = 64;
    const __m256i first = _mm256_set1_epi8(needle.front());
    const __m256i last = _mm256_set1_epi8(needle.back());
    char* next = from; // no occurrence starts before it: it would overlap one replaced
    for (; std::size_t(end - from) >= Block + length - 1; from += Block) {
        auto candidates =
            candidatesAvx2(from, length, first, last) | candidatesAvx2(from + Block / 2, length, first, last) << 32;
        for (; candidates != 0; candidates &= candidates - 1) {
            char* at = from + std::countr_zero(candidates);
            if (at >= next && standsAt(at, needle)) {
                putAt(at, replacement);
                next = at + length;
            }
        }
    }
    return std::max(from, next);
}
#endif

// The next occurrence of `needle` in [from, end), or end. A block of places at a time is tested on the needle's first
// and last byte together, so the search runs near memchr's speed whatever the text holds.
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
            if (standsAt(at, needle))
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
#if QUENDRIX_AVX2_BUILT
    if (HasAvx2())
        at = replaceInBlocksAvx2(at, end, needle, replacement);
#endif
    for (at = const_cast<char*>(findNext(at, end, needle)); at != end;
         at = const_cast<char*>(findNext(at + needle.size(), end, needle)))
        putAt(at, replacement);
}

} // namespace payload
