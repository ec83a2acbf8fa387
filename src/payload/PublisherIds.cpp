#include "PublisherIds.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace payload {
namespace {

constexpr std::size_t IdLength = QueryPublisherId.size();

// The next occurrence of the query id in [from, end), or end. Sixteen places at a time are tested on the id's
// first and last byte together, so the search runs near memchr's speed whatever the text holds.
const char* findQueryId(const char* from, const char* end)
{
#if defined(__SSE2__)
    constexpr std::size_t Block = 16;
    const __m128i first = _mm_set1_epi8(QueryPublisherId.front());
    const __m128i last = _mm_set1_epi8(QueryPublisherId.back());
    for (; std::size_t(end - from) >= Block + IdLength - 1; from += Block) {
        const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + IdLength - 1));
        auto candidates =
            unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(starts, first), _mm_cmpeq_epi8(ends, last))));
        for (; candidates != 0; candidates &= candidates - 1) {
            const char* at = from + std::countr_zero(candidates);
            if (std::memcmp(at + 1, QueryPublisherId.data() + 1, IdLength - 2) == 0)
                return at;
        }
    }
#endif
    const auto rest = std::string_view(from, std::size_t(end - from)).find(QueryPublisherId);
    return rest == std::string_view::npos ? end : from + rest;
}

} // namespace

QByteArray RewritePublisherId(QByteArray payload)
{
    // The two ids are equally long: each occurrence is overwritten where it stands.
    char* const end = payload.data() + payload.size();
    for (char* at = const_cast<char*>(findQueryId(payload.data(), end)); at != end;
         at = const_cast<char*>(findQueryId(at + IdLength, end)))
        std::memcpy(at, DisplayPublisherId.data(), IdLength);
    return payload;
}

} // namespace payload
