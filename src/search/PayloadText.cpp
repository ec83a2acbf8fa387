#include "PayloadText.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace search {
namespace {

using Byte = unsigned char;

constexpr char32_t ReplacementCharacter = 0xFFFD;
constexpr char32_t NoSurrogate = 0;

bool isContinuation(Byte b)
{
    return (b & 0xC0) == 0x80;
}

bool isHighSurrogate(char32_t u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}

bool isLowSurrogate(char32_t u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}

char* writeUtf8(char* out, char32_t cp)
{
    if (cp < 0x80) {
        *out++ = char(cp);
    } else if (cp < 0x800) {
        *out++ = char(0xC0 | (cp >> 6));
        *out++ = char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = char(0xE0 | (cp >> 12));
        *out++ = char(0x80 | ((cp >> 6) & 0x3F));
        *out++ = char(0x80 | (cp & 0x3F));
    } else {
        *out++ = char(0xF0 | (cp >> 18));
        *out++ = char(0x80 | ((cp >> 12) & 0x3F));
        *out++ = char(0x80 | ((cp >> 6) & 0x3F));
        *out++ = char(0x80 | (cp & 0x3F));
    }
    return out;
}

struct Sequence
{
    char32_t value = 0;
    int length = 0; // 0: malformed
};

Sequence readSequence(const Byte* p, const Byte* end)
{
    const Byte b0 = p[0];
    const auto available = end - p;
    if (!(b0 & 0x20)) {
        if (available < 2 || !isContinuation(p[1]))
            return {};
        return {char32_t((b0 & 0x1F) << 6 | (p[1] & 0x3F)), 2};
    }
    if (b0 >= 0xF0 && b0 <= 0xF4 && available >= 4 && isContinuation(p[1]) && isContinuation(p[2]) &&
        isContinuation(p[3])) {
        const char32_t cp = (b0 & 0x07) << 18 | (p[1] & 0x3F) << 12 | (p[2] & 0x3F) << 6 | (p[3] & 0x3F);
        if (cp >= 0x10000 && cp <= 0x10FFFF)
            return {cp, 4};
    }
    if (available < 3 || !isContinuation(p[1]) || !isContinuation(p[2]))
        return {};
    return {char32_t((b0 & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F)), 3};
}

// Whether the bytes read are already the well-formed encoding of their value.
bool isCanonical(const Sequence& s, Byte lead)
{
    switch (s.length) {
    case 2:
        return lead >= 0xC2 && lead <= 0xDF;
    case 3:
        return lead >= 0xE0 && lead <= 0xEF && s.value >= 0x800 && !isHighSurrogate(s.value) &&
               !isLowSurrogate(s.value);
    default:
        return true;
    }
}

// The length of the entity of ours that starts at `in` (0 for none), and the character it stands for.
std::size_t entityAt(const Byte* in, const Byte* end, char& character)
{
    const auto available = std::size_t(end - in);
    if (available >= 4 && (in[1] == 'l' || in[1] == 'g') && in[2] == 't' && in[3] == ';') {
        character = in[1] == 'l' ? '<' : '>';
        return 4;
    }
    if (available >= 6 && std::memcmp(in + 1, "quot;", 5) == 0) {
        character = '"';
        return 6;
    }
    return 0;
}

bool isMarkerAt(const Byte* in, const Byte* end)
{
    return std::size_t(end - in) >= PayloadMarker.size() &&
           std::memcmp(in, PayloadMarker.data(), PayloadMarker.size()) == 0;
}

// The length of the well-formed UTF-8 character at `in`, which passes unchanged; 0 for anything else.
int wellFormedLength(const Byte* in, const Byte* end)
{
    const Byte b0 = in[0];
    const auto available = end - in;
    if (b0 >= 0xC2 && b0 <= 0xDF)
        return available >= 2 && isContinuation(in[1]) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF && available >= 3 && isContinuation(in[1]) && isContinuation(in[2])) {
        const bool overlong = b0 == 0xE0 && in[1] < 0xA0;
        const bool surrogate = b0 == 0xED && in[1] >= 0xA0;
        return overlong || surrogate ? 0 : 3;
    }
    return 0; // four-byte and irregular forms take the general path
}

#if defined(__SSE2__)
constexpr std::size_t Block = 16;

unsigned mask(__m128i bytes)
{
    return unsigned(_mm_movemask_epi8(bytes));
}

__m128i equal(__m128i block, int byte)
{
    return _mm_cmpeq_epi8(block, _mm_set1_epi8(char(byte)));
}

// A bit for each '&' or '^' of the block.
unsigned markBytes(__m128i block)
{
    return mask(_mm_or_si128(equal(block, '&'), equal(block, '^')));
}

// What a block of well-formed text leaves to the next: continuation bytes it must start with (a bit each), and
// how many bytes of the character that crosses were in this block.
struct Crossing
{
    unsigned continuations = 0;
    std::size_t bytesBefore = 0;
};

// Whether a block without '&' or '^' holds only characters that pass unchanged (plain ASCII, two-byte C2-DF and
// three-byte E1-EC, EE-EF sequences, the last of which may run into the next block) and begins with the
// continuations that the block before left it. Anything else (another form, a broken sequence) takes the slow
// path.
bool passesWhole(__m128i block, Crossing& crossing)
{
    // As signed bytes: ASCII >= 0, continuations 0x80-0xBF < -64, C2-DF in -62..-33, E1-EF in -31..-17.
    const __m128i plain = _mm_cmpgt_epi8(block, _mm_set1_epi8(-1));
    const __m128i continuation = _mm_cmplt_epi8(block, _mm_set1_epi8(-64));
    const __m128i lead2 =
        _mm_and_si128(_mm_cmpgt_epi8(block, _mm_set1_epi8(-63)), _mm_cmplt_epi8(block, _mm_set1_epi8(-32)));
    const __m128i lead3 =
        _mm_andnot_si128(equal(block, 0xED), _mm_and_si128(_mm_cmpgt_epi8(block, _mm_set1_epi8(-32)),
                                                           _mm_cmplt_epi8(block, _mm_set1_epi8(-16))));
    if (mask(_mm_or_si128(_mm_or_si128(plain, continuation), _mm_or_si128(lead2, lead3))) != 0xFFFF)
        return false;
    const unsigned leads2 = mask(lead2), leads3 = mask(lead3);
    const unsigned expected = leads2 << 1 | leads3 << 1 | leads3 << 2 | crossing.continuations;
    if (((expected ^ mask(continuation)) & 0xFFFF) != 0)
        return false;
    crossing.continuations = expected >> 16;
    crossing.bytesBefore = crossing.continuations ? Block + 1 - std::size_t(std::bit_width(leads2 | leads3)) : 0;
    return true;
}

// Copies the plain bytes of `in[from, to)` to `out`: a whole block where the output has room, else exactly.
char* copyPlain(const Byte* in, std::size_t from, std::size_t to, const Byte* end, char* out, bool roomForBlocks)
{
    if (roomForBlocks && std::size_t(end - in) - from >= Block)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + from)));
    else
        std::memmove(out, in + from, to - from);
    return out + (to - from);
}
#endif

// Copies plain bytes, well-formed characters and entities a block at a time, up to the next byte that is not for
// it ('^', a form that needs decoding, or the last bytes of the text). A block that passes whole is stored whole:
// its bytes are all read by then, so this holds even where `out` is `in`. Storing part of a block needs `out` to
// trail `in` by a block, or to lie in another buffer; without that room, parts are copied exactly.
void copyPlainText(const Byte*& in, const Byte* end, char*& out)
{
#if defined(__SSE2__)
    const bool roomForBlocks = std::uintptr_t(in) - std::uintptr_t(out) >= Block;
    Crossing crossing;
    // A character stored in part is left, whole, to the slow path: both ends step back to its lead byte.
    const auto stepBackToLead = [&] {
        in -= crossing.bytesBefore;
        out -= crossing.bytesBefore;
    };
    while (std::size_t(end - in) >= Block) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const unsigned marks = markBytes(block);
        unsigned special = marks | mask(block);
        if ((special == 0 && crossing.continuations == 0) || (marks == 0 && passesWhole(block, crossing))) {
            if (crossing.continuations != 0 && !roomForBlocks) {
                // Without room, storing a character in part could overwrite its lead byte before it is read
                // again: the block is stored up to that character, which starts the next one.
                const std::size_t whole = Block - crossing.bytesBefore;
                std::memmove(out, in, whole);
                in += whole;
                out += whole;
                crossing = {};
                continue;
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), block);
            in += Block;
            out += Block;
            continue;
        }
        if (crossing.continuations != 0) {
            stepBackToLead();
            return;
        }
        std::size_t from = 0;
        while (from < Block) {
            if (special == 0) {
                out = copyPlain(in, from, Block, end, out, roomForBlocks);
                from = Block;
                break;
            }
            const auto at = std::size_t(std::countr_zero(special));
            out = copyPlain(in, from, at, end, out, roomForBlocks);
            if (in[at] == '&') {
                char character = '&';
                const std::size_t entity = entityAt(in + at, end, character);
                *out++ = character;
                from = at + (entity ? entity : 1);
            } else if (const int length = wellFormedLength(in + at, end)) {
                for (int i = 0; i < length; ++i) // two or three bytes: cheaper than a call to memmove
                    *out++ = char(in[at + std::size_t(i)]);
                from = at + std::size_t(length);
            } else {
                in += at;
                return;
            }
            special &= from < Block ? ~0u << from : 0;
        }
        in += from;
    }
    if (crossing.continuations != 0)
        stepBackToLead();
#else
    (void)in, (void)end, (void)out;
#endif
}

} // namespace

qsizetype DecodePayloadText(const char* text, qsizetype size, char* out)
{
    // Every form accepted is at least as long as what it becomes, and nothing is written before its bytes
    // are read, so the output never overtakes the input.
    auto* in = reinterpret_cast<const Byte*>(text);
    const auto* end = in + size;
    char* const start = out;
    char32_t pendingHigh = NoSurrogate;

    auto flushPending = [&] {
        if (pendingHigh != NoSurrogate) {
            out = writeUtf8(out, ReplacementCharacter);
            pendingHigh = NoSurrogate;
        }
    };

    while (in < end) {
        if (pendingHigh == NoSurrogate) {
            copyPlainText(in, end, out);
            if (in == end)
                break;
        }
        const Byte b = *in;
        if (b < 0x80) {
            flushPending();
            if (b == '^' && isMarkerAt(in, end))
                return out - start;
            char character = char(b);
            const std::size_t entity = b == '&' ? entityAt(in, end, character) : 0;
            *out++ = character;
            in += entity ? entity : 1;
            continue;
        }
        const Sequence s = readSequence(in, end);
        if (s.length == 0)
            return -1;
        if (isHighSurrogate(s.value)) {
            flushPending();
            pendingHigh = s.value;
        } else if (isLowSurrogate(s.value)) {
            out = writeUtf8(out, pendingHigh != NoSurrogate
                                     ? 0x10000 + ((pendingHigh - 0xD800) << 10) + (s.value - 0xDC00)
                                     : ReplacementCharacter);
            pendingHigh = NoSurrogate;
        } else {
            flushPending();
            if (isCanonical(s, b)) {
                for (int i = 0; i < s.length; ++i)
                    *out++ = char(in[i]);
            } else {
                out = writeUtf8(out, s.value);
            }
        }
        in += s.length;
    }
    return -1; // no closing marker
}

} // namespace search
