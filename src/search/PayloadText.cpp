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

__m128i loadAt(const Byte* in)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
}

void storeAt(char* out, __m128i bytes)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
}

// Bytes past a block that decoding its entities may read: its last segment is loaded as a whole block.
constexpr std::size_t EntityReach = Block - 1;

std::uint64_t eightBytesAt(const Byte* in)
{
    std::uint64_t bytes;
    std::memcpy(&bytes, in, sizeof bytes);
    return bytes;
}

constexpr std::uint64_t bytesOf(std::string_view text)
{
    std::uint64_t bytes = 0;
    for (std::size_t i = text.size(); i-- > 0;)
        bytes = bytes << 8 | Byte(text[i]);
    return bytes;
}

// Decodes a block whose only marks are '&' and whose characters pass unchanged, a segment per '&', and returns
// how far it read (past the block when its last entity runs on). Each segment is stored as a whole block, so
// `out` must trail the input by a block or lie aside; the input must reach EntityReach bytes past the block.
std::size_t decodeEntityBlock(const Byte* in, unsigned ampersands, char*& out)
{
    static_assert(std::endian::native == std::endian::little);
    constexpr std::uint64_t Quote = bytesOf("&quot;"), LessThan = bytesOf("&lt;"), GreaterThan = bytesOf("&gt;");
    std::size_t from = 0;
    for (; ampersands != 0; ampersands &= ampersands - 1) {
        const auto at = std::size_t(std::countr_zero(ampersands));
        storeAt(out, loadAt(in + from));
        out += at - from;
        const std::uint64_t bytes = eightBytesAt(in + at);
        const auto four = std::uint32_t(bytes);
        if ((bytes & 0xFFFF'FFFF'FFFF) == Quote) {
            *out++ = '"';
            from = at + 6;
        } else if (four == LessThan || four == GreaterThan) {
            *out++ = four == LessThan ? '<' : '>';
            from = at + 4;
        } else {
            *out++ = '&';
            from = at + 1;
        }
    }
    if (from < Block) {
        storeAt(out, loadAt(in + from));
        out += Block - from;
        from = Block;
    }
    return from;
}

// What a block of well-formed text leaves to the next: continuation bytes it must start with (a bit each), and
// where its lead bytes were, to find the character that crosses.
struct Crossing
{
    unsigned continuations = 0;
    unsigned leads = 0;

    // How many bytes of the character that crosses were in the block.
    std::size_t bytesBefore() const { return continuations != 0 ? Block + 1 - std::size_t(std::bit_width(leads)) : 0; }
};

// Whether a block without '^' (whose bytes >= 0x80 are `high`) holds only characters that pass unchanged (plain
// ASCII, two-byte C2-DF and three-byte E1-EC, EE-EF sequences, the last of which may run into the next block) and
// begins with the continuations that the block before left it. Anything else (another form, a broken sequence)
// takes the slow path.
bool passesWhole(__m128i block, unsigned high, Crossing& crossing)
{
    // As signed bytes: continuations 0x80-0xBF are below -64, C0-C1 are -64 and -63, C2-DF from -62, E0-EF from
    // -32, F0-FF from -16.
    const auto from = [&](int byte) { return mask(_mm_cmpgt_epi8(block, _mm_set1_epi8(char(byte - 1)))) & high; };
    const unsigned fromC0 = from(0xC0), leads = from(0xC2), leads3 = from(0xE0);
    const unsigned refused =
        (fromC0 & ~leads) | from(0xF0) | mask(_mm_or_si128(equal(block, 0xE0), equal(block, 0xED)));
    const unsigned expected = leads << 1 | leads3 << 2 | crossing.continuations;
    if (refused != 0 || ((expected ^ (high & ~fromC0)) & 0xFFFF) != 0)
        return false;
    crossing = {expected >> 16, leads};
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

// Stores the first `length` bytes of `bytes` at `out` and leaves the rest of the block there as it was.
void storePart(char* out, __m128i bytes, std::size_t length)
{
    const __m128i positions = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i taken = _mm_cmpgt_epi8(_mm_set1_epi8(char(length)), positions);
    const __m128i kept = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
    storeAt(out, _mm_or_si128(_mm_and_si128(taken, bytes), _mm_andnot_si128(taken, kept)));
}

struct Step
{
    std::size_t read = 0;
    std::size_t written = 0;
};

// Decodes a block whose characters pass unchanged where `out` trails the input by less than a block: aside first,
// then stored in one piece that ends before the bytes not yet read. A character that runs into the next block
// (`bytesCrossing` of it in this one) is left to it whole, since storing part of it could overwrite its lead byte
// before that is read again.
Step decodeBlockNearInput(const Byte* in, unsigned ampersands, std::size_t bytesCrossing, char* out)
{
    alignas(Block) char aside[2 * Block];
    char* written = aside;
    const std::size_t read = decodeEntityBlock(in, ampersands, written);
    const Step step{read - bytesCrossing, std::size_t(written - aside) - bytesCrossing};
    storePart(out, loadAt(reinterpret_cast<const Byte*>(aside)), step.written);
    return step;
}

// Decodes a block that holds marks or characters other than those that pass whole, a byte or a character at a
// time from the first such byte. Returns false where it stops at a byte that is not for it, with `in` there.
bool decodeBlockInParts(const Byte*& in, const Byte* end, char*& out, unsigned special, bool roomForBlocks)
{
    std::size_t from = 0;
    while (special != 0) {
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
            return false;
        }
        special &= from < Block ? ~0u << from : 0;
    }
    if (from < Block) {
        out = copyPlain(in, from, Block, end, out, roomForBlocks);
        from = Block;
    }
    in += from;
    return true;
}
#endif

// Copies plain bytes, well-formed characters and entities a block at a time, up to the next byte that is not for
// it ('^', a form that needs decoding, or the last bytes of the text). Blocks are stored whole where `out` trails
// `in` by a block or lies in another buffer; nearer, a block is put together aside and stored in one piece that
// ends before the bytes not yet read. The room is looked at for every block, as every entity decoded widens it.
void copyPlainText(const Byte*& in, const Byte* end, char*& out)
{
#if defined(__SSE2__)
    Crossing crossing;
    while (std::size_t(end - in) >= Block) {
        const __m128i block = loadAt(in);
        const unsigned ampersands = mask(equal(block, '&')), carets = mask(equal(block, '^')), high = mask(block);
        const unsigned special = ampersands | carets | high;
        if (special == 0 && crossing.continuations == 0) {
            storeAt(out, block);
            in += Block;
            out += Block;
            continue;
        }
        const bool wellFormed = carets == 0 && (ampersands == 0 || std::size_t(end - in) >= Block + EntityReach) &&
                                ((high == 0 && crossing.continuations == 0) || passesWhole(block, high, crossing));
        const std::size_t gap = std::uintptr_t(in) - std::uintptr_t(out);
        if (wellFormed && ampersands == 0 && (gap == 0 || gap >= Block)) {
            storeAt(out, block); // where `out` is `in`, the same bytes
            in += Block;
            out += Block;
            continue;
        }
        if (wellFormed && gap >= Block) {
            in += decodeEntityBlock(in, ampersands, out);
            continue;
        }
        if (wellFormed) {
            const Step step = decodeBlockNearInput(in, ampersands, crossing.bytesBefore(), out);
            crossing = {};
            in += step.read;
            out += step.written;
            continue;
        }
        if (crossing.continuations != 0)
            break;
        if (!decodeBlockInParts(in, end, out, special, gap >= Block))
            return;
    }
    // A character stored in part is left, whole, to the slow path: both ends step back to its lead byte.
    in -= crossing.bytesBefore();
    out -= crossing.bytesBefore();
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
