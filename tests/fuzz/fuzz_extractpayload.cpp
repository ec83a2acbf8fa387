// ExtractPayload on arbitrary answers: the text it gives is what a plain decoder written here, a byte at a time,
// gives; it is well-formed UTF-8, never longer than the answer; decoding in place gives what decoding into a
// separate buffer gives, and so does decoding the text moved along by a few plain bytes, or part by part wherever
// the cutting rule allows, or as the answer arrives in pieces; the publisher-id rewrite gives what QByteArray's
// replace-all gives, whole or as the text grows.
#include "payload/ExtractPayload.h"
#include "payload/PayloadStream.h"
#include "payload/PayloadText.h"
#include "payload/SameLengthReplace.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// The decoding rules, a byte at a time and apart from the code under test, which reads blocks where it can: the
// text up to the closing marker, or nothing for a text without one or with a broken sequence.
std::optional<QByteArray> plainDecode(QByteArrayView text)
{
    QByteArray out;
    char32_t high = 0; // a high surrogate that waits for its low one
    // One character at a time: QString::fromUcs4 would take a leading U+FEFF for a byte order mark.
    const auto put = [&](char32_t cp) { out += QStringView(QChar::fromUcs4(cp)).toUtf8(); };
    const auto settle = [&] {
        if (high != 0)
            put(0xFFFD);
        high = 0;
    };
    const auto at = [&](qsizetype i) { return uchar(text[i]); };
    const auto continues = [&](qsizetype i) { return i < text.size() && (at(i) & 0xC0) == 0x80; };
    const struct
    {
        const char* name;
        char character;
    } entities[] = {{"&quot;", '"'}, {"&lt;", '<'}, {"&gt;", '>'}};

    for (qsizetype i = 0; i < text.size();) {
        const uchar lead = at(i);
        if (lead < 0x80) {
            settle();
            if (text.sliced(i).startsWith("^|^"))
                return out;
            char character = char(lead);
            qsizetype length = 1;
            for (const auto& entity : entities)
                if (text.sliced(i).startsWith(entity.name))
                    character = entity.character, length = qsizetype(std::strlen(entity.name));
            out += character;
            i += length;
            continue;
        }
        char32_t cp = 0;
        qsizetype length = 0;
        if (!(lead & 0x20)) {
            if (!continues(i + 1))
                return std::nullopt;
            cp = (lead & 0x1F) << 6 | (at(i + 1) & 0x3F);
            length = 2;
        } else {
            if (lead >= 0xF0 && lead <= 0xF4 && continues(i + 1) && continues(i + 2) && continues(i + 3)) {
                cp = (lead & 0x07) << 18 | (at(i + 1) & 0x3F) << 12 | (at(i + 2) & 0x3F) << 6 | (at(i + 3) & 0x3F);
                length = cp >= 0x10000 && cp <= 0x10FFFF ? 4 : 0;
            }
            if (length == 0) { // read as three bytes, as every other lead with 0x20 set
                if (!continues(i + 1) || !continues(i + 2))
                    return std::nullopt;
                cp = (lead & 0x0F) << 12 | (at(i + 1) & 0x3F) << 6 | (at(i + 2) & 0x3F);
                length = 3;
            }
        }
        i += length;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            settle();
            high = cp;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            put(high != 0 ? 0x10000 + ((high - 0xD800) << 10) + (cp - 0xDC00) : 0xFFFD);
            high = 0;
        } else {
            settle();
            put(cp);
        }
    }
    return std::nullopt;
}

// Decoding at one width of block: as the plain decoder, in place as into another buffer, and after plain bytes.
void decodesAlike(const QByteArray& answer, payload::BlockWidth width)
{
    QByteArray separate(answer.size(), Qt::Uninitialized);
    const qsizetype length = payload::DecodePayloadText(answer.constData(), answer.size(), separate.data(), width);
    const auto plain = plainDecode(answer);
    if (length != (plain ? plain->size() : -1) || (plain && separate.first(length) != *plain))
        std::abort();
    // In place, with the output as far behind the input as an answer's opening marker may leave it.
    for (const qsizetype behind : {0, 1, 3, 16, 31, 32, 33, 63, 64, 65, 128}) {
        QByteArray buffer = QByteArray(behind, '-') + answer;
        const qsizetype inPlaceLength =
            payload::DecodePayloadText(buffer.constData() + behind, answer.size(), buffer.data(), width);
        if (length != inPlaceLength || (length >= 0 && separate.first(length) != buffer.first(length)))
            std::abort();
    }
    // Plain bytes before the text decode to themselves and leave the rest as it was, wherever that moves the
    // text's bytes against the blocks they are read in.
    for (const qsizetype shift : {1, 7, 16, 31, 33, 63}) {
        const QByteArray shifted = QByteArray(shift, 'x') + answer;
        QByteArray decoded(shifted.size(), Qt::Uninitialized);
        const qsizetype shiftedLength =
            payload::DecodePayloadText(shifted.constData(), shifted.size(), decoded.data(), width);
        const bool same =
            length < 0 ? shiftedLength < 0
                       : shiftedLength == shift + length && decoded.sliced(shift, length) == separate.first(length);
        if (!same)
            std::abort();
    }
}

// Part after part in place, each cut at the last place the rule allows before `partSize` bytes: as whole.
void decodesPartByPart(const QByteArray& text, qsizetype partSize)
{
    QByteArray whole = text;
    const qsizetype wholeLength = payload::DecodePayloadText(whole.constData(), whole.size(), whole.data());
    QByteArray parts = text;
    qsizetype in = 0;
    qsizetype out = 0;
    payload::DecodedPart part{payload::DecodedPart::Ending::End, 0};
    while (part.ending == payload::DecodedPart::Ending::End && in < text.size()) {
        qsizetype cut = payload::LastCutBefore(parts.constData(), in, std::min(text.size(), in + partSize));
        if (cut == in)
            cut = text.size();
        part = payload::DecodePayloadPart(parts.constData() + in, cut - in, parts.data() + out);
        in = cut;
        out += part.length;
    }
    const qsizetype length = part.ending == payload::DecodedPart::Ending::Marker ? out : -1;
    if (length != wholeLength || (length >= 0 && parts.first(length) != whole.first(length)))
        std::abort();
}

// The answer arriving in pieces of the sizes its own bytes choose, decoded on the stream's thread as they come.
void decodesAsItArrives(const QByteArray& answer, const QByteArray& payload)
{
    qsizetype given = 0;
    bool inOrder = true;
    payload::PayloadStream stream(
        [&](char*, qsizetype from, qsizetype to) {
            inOrder = inOrder && from == given;
            given = to;
        },
        0, 16);
    QByteArray arriving = answer;
    for (qsizetype size = 0; size < arriving.size();) {
        size = std::min(arriving.size(), size + 1 + uchar(answer.at(size)) % 64);
        stream.arrived(arriving.data(), size);
    }
    const QByteArray streamed = stream.finish(std::move(arriving));
    if (streamed != payload || !inOrder || (!streamed.isEmpty() && given != streamed.size()))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray answer(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray payload = payload::ExtractPayload(answer);
    if (payload.size() > answer.size())
        std::abort();
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)QString(utf8(payload));
    if (utf8.hasError())
        std::abort();

    const qsizetype opening = answer.indexOf("^|^");
    const auto whole = opening < 0 ? std::nullopt : plainDecode(QByteArrayView(answer).sliced(opening + 3));
    if (payload != whole.value_or(QByteArray()))
        std::abort();

    for (const auto width : {payload::BlockWidth::Narrow, payload::BlockWidth::Widest})
        decodesAlike(answer, width);
    // In two halves from any length: as in one.
    QByteArray inOne = answer;
    QByteArray inTwo = answer;
    const qsizetype oneLength = payload::DecodePayloadText(inOne.constData(), inOne.size(), inOne.data());
    const qsizetype twoLength = payload::DecodePayloadTextInTwo(inTwo.data(), inTwo.size(), inTwo.data(), 0);
    if (twoLength != oneLength || (oneLength >= 0 && inTwo.first(twoLength) != inOne.first(oneLength)))
        std::abort();

    for (const qsizetype partSize : {6, 17, 64})
        decodesPartByPart(answer, partSize);
    decodesAsItArrives(answer, payload);

    QByteArray expected = answer;
    expected.replace("31415926", "27182818");
    QByteArray rewritten = answer;
    const qsizetype cut = answer.isEmpty() ? 0 : uchar(answer.front()) % answer.size();
    payload::ReplaceSameLength(rewritten.data(), 0, cut, "31415926", "27182818");
    payload::ReplaceSameLength(rewritten.data(), cut, rewritten.size(), "31415926", "27182818");
    if (rewritten != expected)
        std::abort();
    return 0;
}
