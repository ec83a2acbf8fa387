#pragma once

#include "payload/PayloadBlocks.h"

#include <QtGlobal>

#include <string_view>

namespace payload {

// What the tool puts before and after the result text in its answer.
inline constexpr std::string_view PayloadMarker = "^|^";

// Turns what follows the opening "^|^" into the text the results page gets, in one pass up to the closing one:
// - the tool's loose UTF-8 becomes well-formed UTF-8. Accepted: overlong forms, any byte >= 0x80 as a lead byte
//   (two bytes when bit 0x20 is clear, else three), four-byte sequences F0-F4, and surrogates encoded one by one
//   (a lone one becomes U+FFFD);
// - "&lt;", "&quot;" and "&gt;" become the characters they stand for; other entities stay.
// Writes to `out`, which may be `in` itself or lie before it, and returns the length written; -1 when there is
// no closing "^|^", a continuation byte lies outside 0x80-0xBF, or a sequence is cut short. `width` chooses the
// vectors of the fast part; the result is the same with each.
qsizetype DecodePayloadText(const char* in, qsizetype size, char* out, BlockWidth width = BlockWidth::Widest);

// The same, in two halves on two threads where the text is at least `twoFrom` long and can be cut near its middle;
// the half after the cut is decoded where it lies (so `in` must be writable) and then moved up. No more memory.
qsizetype DecodePayloadTextInTwo(char* in, qsizetype size, char* out, qsizetype twoFrom = 4 * 1024 * 1024);

// How decoding a part of the text ended, and the length it wrote.
struct DecodedPart
{
    enum class Ending {
        Marker, // at the closing "^|^"
        Broken, // at a form that breaks the text
        End,    // at the part's end
    };
    Ending ending;
    qsizetype length;
};

// Decodes as DecodePayloadText does, up to the closing "^|^" or the part's end: a text cut where LastCutBefore
// allows decodes part by part as it does whole.
DecodedPart DecodePayloadPart(const char* in, qsizetype size, char* out, BlockWidth width = BlockWidth::Widest);

// The last place in [from + 5, to) before which decoding may be cut, looked for in the 64 KiB before `to`; `from`
// where there is none.
qsizetype LastCutBefore(const char* text, qsizetype from, qsizetype to);

} // namespace payload
