#include "OutputLine.h"

#include <system_error>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cli {
namespace {

constexpr uchar C1Lead = 0xC2; // UTF-8 of U+0080 to U+00BF, the C1 controls among them

bool isC1Second(uchar c)
{
    return c >= 0x80 && c <= 0x9F;
}

// The first byte in [from, until) that needs a change: a C0 control, DEL, or the lead byte of a C1 control; `until`
// where there is none. Result texts run to tens of MiB and almost never hold one, so the search goes sixteen bytes
// at a time.
qsizetype findNext(const QByteArray& text, qsizetype from, qsizetype until)
{
    const auto* bytes = reinterpret_cast<const uchar*>(text.constData());
    const qsizetype size = text.size();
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
        if (c < 0x20 || c == 0x7F || (c == C1Lead && from + 1 < size && isC1Second(bytes[from + 1])))
            return from;
    }
    return until;
}

qsizetype findNext(const QByteArray& text, qsizetype from)
{
    return findNext(text, from, text.size());
}

// The first byte to change, a long text searched in two halves on two threads.
qsizetype firstToChange(const QByteArray& text, qsizetype twoFrom)
{
    const qsizetype size = text.size();
    if (size < twoFrom)
        return findNext(text, 0);
    const qsizetype middle = size / 2;
    qsizetype second = size;
    std::thread other;
    try {
        other = std::thread([&] { second = findNext(text, middle, size); });
    } catch (const std::system_error&) {
        return findNext(text, 0);
    }
    const qsizetype first = findNext(text, 0, middle);
    other.join();
    return first < middle ? first : second;
}

void appendEscape(QByteArray& out, uint code)
{
    static constexpr char Hex[] = "0123456789abcdef";
    const char escape[] = {'\\', 'u', '0', '0', Hex[(code >> 4) & 0xF], Hex[code & 0xF]};
    out.append(escape, sizeof escape);
}

} // namespace

void KeepOnOneLine(QByteArray& text, qsizetype twoFrom)
{
    qsizetype at = firstToChange(text, twoFrom);
    if (at == text.size())
        return;
    QByteArray out;
    out.reserve(text.size() + 64);
    qsizetype done = 0;
    while (at < text.size()) {
        out.append(text.constData() + done, at - done);
        const auto c = uchar(text.at(at));
        done = at + 1;
        if (c == '\r' || c == '\n' || c == '\t') {
            out.append(' ');
        } else if (c == C1Lead) {
            appendEscape(out, uchar(text.at(done)));
            ++done;
        } else {
            appendEscape(out, c);
        }
        at = findNext(text, done);
    }
    out.append(text.constData() + done, text.size() - done);
    text = std::move(out);
}

} // namespace cli
