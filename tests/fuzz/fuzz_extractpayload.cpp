// ExtractPayload on arbitrary answers: the text it gives is well-formed UTF-8, never longer than the answer,
// decoding in place gives what decoding into a separate buffer gives, and so does decoding the text moved along
// by a few plain bytes; the publisher-id rewrite gives what QByteArray's replace-all gives.
#include "payload/ExtractPayload.h"
#include "payload/PayloadText.h"
#include "payload/PublisherIds.h"

#include <QByteArray>
#include <QStringDecoder>

#include <cstdint>
#include <cstdlib>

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

    QByteArray separate(answer.size(), Qt::Uninitialized);
    const qsizetype length = payload::DecodePayloadText(answer.constData(), answer.size(), separate.data());
    // In place, with the output as far behind the input as an answer's opening marker may leave it.
    for (const qsizetype behind : {0, 1, 3, 16, 31, 32, 33, 64}) {
        QByteArray buffer = QByteArray(behind, '-') + answer;
        const qsizetype inPlaceLength =
            payload::DecodePayloadText(buffer.constData() + behind, answer.size(), buffer.data());
        if (length != inPlaceLength || (length >= 0 && separate.first(length) != buffer.first(length)))
            std::abort();
    }
    // Plain bytes before the text decode to themselves and leave the rest as it was, wherever that moves the
    // text's bytes against the blocks they are read in.
    for (const qsizetype shift : {1, 7, 16, 31}) {
        const QByteArray shifted = QByteArray(shift, 'x') + answer;
        QByteArray decoded(shifted.size(), Qt::Uninitialized);
        const qsizetype shiftedLength = payload::DecodePayloadText(shifted.constData(), shifted.size(), decoded.data());
        const bool same =
            length < 0 ? shiftedLength < 0
                       : shiftedLength == shift + length && decoded.sliced(shift, length) == separate.first(length);
        if (!same)
            std::abort();
    }

    QByteArray expected = answer;
    expected.replace(QByteArray(payload::QueryPublisherId.data(), qsizetype(payload::QueryPublisherId.size())),
                     QByteArray(payload::DisplayPublisherId.data(), qsizetype(payload::DisplayPublisherId.size())));
    if (payload::RewritePublisherId(answer) != expected)
        std::abort();
    return 0;
}
