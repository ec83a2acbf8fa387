#include "SameLengthReplace.h"

#include <QtGlobal>

#include <algorithm>
#include <bit>
#include <cstring>
#include <system_error>
#include <thread>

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

void replaceIn(char* begin, char* end, std::string_view from, std::string_view to)
{
    for (char* at = const_cast<char*>(findNext(begin, end, from)); at != end;
         at = const_cast<char*>(findNext(at + from.size(), end, from)))
        std::memcpy(at, to.data(), to.size());
}

// A place near the middle that no occurrence of `needle` runs across, so that each half is replaced as the whole
// would be: an occurrence found across it moves the cut to its end. nullptr where the cut runs to the end.
char* cutBetweenOccurrences(char* begin, char* end, std::string_view needle)
{
    const auto reach = qsizetype(needle.size()) - 1;
    char* cut = begin + (end - begin) / 2;
    while (cut < end) {
        const char* windowEnd = std::min(end, cut + reach);
        const char* across = findNext(std::max(begin, cut - reach), windowEnd, needle);
        if (across == windowEnd)
            return cut;
        cut = const_cast<char*>(across) + needle.size();
    }
    return nullptr;
}

} // namespace

QByteArray ReplaceSameLength(QByteArray text, std::string_view from, std::string_view to, qsizetype twoFrom)
{
    Q_ASSERT(from.size() >= 2 && from.size() == to.size());
    char* const begin = text.data();
    char* const end = begin + text.size();
    char* const cut = text.size() >= twoFrom ? cutBetweenOccurrences(begin, end, from) : nullptr;
    if (!cut) {
        replaceIn(begin, end, from, to);
        return text;
    }
    std::thread other;
    try {
        other = std::thread([&] { replaceIn(cut, end, from, to); });
    } catch (const std::system_error&) {
        replaceIn(begin, end, from, to);
        return text;
    }
    replaceIn(begin, cut, from, to);
    other.join();
    return text;
}

} // namespace payload
