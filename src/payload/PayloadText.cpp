#include "PayloadText.h"

#include "payload/PayloadBlocks.h"
#include "payload/PayloadEntities.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <system_error>
#include <thread>

namespace payload {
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

bool isMarkerAt(const Byte* in, const Byte* end)
{
    return std::size_t(end - in) >= PayloadMarker.size() &&
           std::memcmp(in, PayloadMarker.data(), PayloadMarker.size()) == 0;
}

} // namespace

DecodedPart DecodePayloadPart(const char* text, qsizetype size, char* out, BlockWidth width)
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
            DecodeWholeBlocks(in, end, out, width);
            if (in == end)
                break;
        }
        const Byte b = *in;
        if (b < 0x80) {
            flushPending();
            if (b == '^' && isMarkerAt(in, end))
                return {DecodedPart::Ending::Marker, out - start};
            const Entity entity = b == '&' ? EntityAt(in, end) : Entity{char(b), 1};
            *out++ = entity.character;
            in += entity.length;
            continue;
        }
        const Sequence s = readSequence(in, end);
        if (s.length == 0)
            return {DecodedPart::Ending::Broken, out - start};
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
    return {DecodedPart::Ending::End, out - start};
}

namespace {

// Whether decoding may be cut before `at`, so that what follows decodes alike on its own: no character runs across
// (the byte there is no continuation byte), no entity or marker does (no '&' in the five bytes before, no '^' in the
// two), and no high surrogate waits for its pair (none of the three bytes before can lead one: 0x20 set, low
// nibble D). The five bytes before `at` must be the text's own.
bool isCutAt(const char* text, qsizetype at)
{
    const auto b = Byte(text[at]);
    if (b >= 0x80 && b < 0xC0)
        return false;
    for (qsizetype back = 1; back <= 5; ++back) {
        const auto before = Byte(text[at - back]);
        if (before == '&' || (back <= 2 && before == '^') || (back <= 3 && (before & 0xAF) == 0xAD))
            return false;
    }
    return true;
}

qsizetype wholeLength(const DecodedPart& part)
{
    return part.ending == DecodedPart::Ending::Marker ? part.length : -1;
}

} // namespace

qsizetype LastCutBefore(const char* text, qsizetype from, qsizetype to)
{
    constexpr qsizetype Reach = 64 * 1024;
    for (qsizetype at = to - 1; at >= std::max(from + 5, to - Reach); --at) {
        if (isCutAt(text, at))
            return at;
    }
    return from;
}

qsizetype DecodePayloadText(const char* text, qsizetype size, char* out, BlockWidth width)
{
    return wholeLength(DecodePayloadPart(text, size, out, width));
}

qsizetype DecodePayloadTextInTwo(char* text, qsizetype size, char* out, qsizetype twoFrom)
{
    const qsizetype cut = size >= twoFrom ? LastCutBefore(text, 0, size / 2 + 1) : 0;
    if (cut == 0)
        return DecodePayloadText(text, size, out);
    // The part after the cut decodes in place on a thread of its own, then moves up to join the first.
    char* const after = text + cut;
    DecodedPart second{};
    std::thread other;
    try {
        other = std::thread([&] { second = DecodePayloadPart(after, size - cut, after, BlockWidth::Widest); });
    } catch (const std::system_error&) {
        return DecodePayloadText(text, size, out);
    }
    const DecodedPart first = DecodePayloadPart(text, cut, out, BlockWidth::Widest);
    other.join();
    if (first.ending != DecodedPart::Ending::End || second.ending != DecodedPart::Ending::Marker)
        return wholeLength(first);
    std::memmove(out + first.length, after, std::size_t(second.length));
    return first.length + second.length;
}

} // namespace payload
