// ExtractPayload on arbitrary answers: the text it gives is well-formed UTF-8, never longer than the answer,
// and decoding in place gives what decoding into a separate buffer gives.
#include "search/ExtractPayload.h"
#include "search/PayloadText.h"

#include <QByteArray>
#include <QStringDecoder>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray answer(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray payload = search::ExtractPayload(answer);
    if (payload.size() > answer.size())
        std::abort();
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)QString(utf8(payload));
    if (utf8.hasError())
        std::abort();

    QByteArray separate(answer.size(), Qt::Uninitialized);
    const qsizetype length = search::DecodePayloadText(answer.constData(), answer.size(), separate.data());
    QByteArray inPlace = answer;
    const qsizetype inPlaceLength = search::DecodePayloadText(inPlace.constData(), inPlace.size(), inPlace.data());
    if (length != inPlaceLength || (length >= 0 && separate.first(length) != inPlace.first(length)))
        std::abort();
    return 0;
}
