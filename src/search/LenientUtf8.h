#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace search {

// Decodes the tool's loosely encoded UTF-8 and writes it out as well-formed UTF-8.
// Accepted: overlong forms, any byte >= 0x80 as a lead byte (two bytes when bit 0x20 is clear, else three),
// four-byte sequences F0-F4, and surrogates encoded one by one (a lone one becomes U+FFFD).
// A continuation byte outside 0x80-0xBF, or text ending inside a sequence, gives nullopt.
std::optional<QByteArray> DecodeLenientUtf8(QByteArrayView bytes);

} // namespace search
