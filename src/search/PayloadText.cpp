#include "PayloadText.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace search {
namespace {

constexpr char32_t ReplacementCharacter = 0xFFFD;
constexpr char32_t NoSurrogate = 0;

bool isContinuation(unsigned char b)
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

Sequence readSequence(const unsigned char* p, const unsigned char* end)
{
    const unsigned char b0 = p[0];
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
bool isCanonical(const Sequence& s, unsigned char lead)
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

constexpr std::uint64_t EveryByte(unsigned char b)
{
    return 0x0101010101010101ULL * b;
}

bool hasByte(std::uint64_t word, unsigned char b)
{
    const std::uint64_t x = word ^ EveryByte(b);
    return (x - EveryByte(1)) & ~x & EveryByte(0x80);
}

bool isPlain(unsigned char b)
{
    return b < 0x80 && b != '&' && b != '^';
}

// Copies a run of plain ASCII bytes (not '&', not '^') eight at a time; returns how many were copied.
// Each word is loaded before it is stored, so `out` may trail `in` within the same buffer.
std::size_t copyPlainRun(const unsigned char* in, std::size_t size, char* out)
{
    std::size_t n = 0;
    for (; n + 8 <= size; n += 8) {
        std::uint64_t word;
        std::memcpy(&word, in + n, 8);
        if ((word & EveryByte(0x80)) || hasByte(word, '&') || hasByte(word, '^'))
            break;
        std::memcpy(out + n, &word, 8);
    }
    for (; n < size && isPlain(in[n]); ++n)
        out[n] = char(in[n]);
    return n;
}

bool startsWith(const unsigned char* in, const unsigned char* end, std::string_view text)
{
    if (std::size_t(end - in) < text.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (in[i] != static_cast<unsigned char>(text[i]))
            return false;
    }
    return true;
}

struct Entity
{
    std::string_view text;
    char character;
};
constexpr Entity Entities[] = {{"&lt;", '<'}, {"&quot;", '"'}, {"&gt;", '>'}};
constexpr std::string_view PayloadMarker = "^|^";

const Entity* entityAt(const unsigned char* in, const unsigned char* end)
{
    for (const Entity& e : Entities) {
        if (startsWith(in, end, e.text))
            return &e;
    }
    return nullptr;
}

} // namespace

qsizetype DecodePayloadText(const char* text, qsizetype size, char* out)
{
    // Every form accepted is at least as long as what it becomes, and nothing is written before its bytes
    // are read, so the output never overtakes the input.
    auto* in = reinterpret_cast<const unsigned char*>(text);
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
        if (*in == '&') {
            flushPending();
            const Entity* entity = entityAt(in, end);
            *out++ = entity ? entity->character : '&';
            in += entity ? entity->text.size() : 1;
            continue;
        }
        if (*in == '^') {
            if (startsWith(in, end, PayloadMarker)) {
                flushPending();
                return out - start;
            }
            *out++ = '^';
            ++in;
            continue;
        }
        if (*in < 0x80) {
            flushPending();
            const auto n = copyPlainRun(in, std::size_t(end - in), out);
            in += n;
            out += n;
            continue;
        }
        const Sequence s = readSequence(in, end);
        if (s.length == 0)
            return -1;
        if (isHighSurrogate(s.value)) {
            flushPending();
            pendingHigh = s.value;
        } else if (isLowSurrogate(s.value) && s.length == 3) {
            if (pendingHigh != NoSurrogate)
                out = writeUtf8(out, 0x10000 + ((pendingHigh - 0xD800) << 10) + (s.value - 0xDC00));
            else
                out = writeUtf8(out, ReplacementCharacter);
            pendingHigh = NoSurrogate;
        } else {
            flushPending();
            if (isCanonical(s, *in)) {
                std::memmove(out, in, std::size_t(s.length));
                out += s.length;
            } else {
                out = writeUtf8(out, s.value);
            }
        }
        in += s.length;
    }
    return -1; // no closing marker
}

} // namespace search
