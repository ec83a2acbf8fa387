#include "ExtractPayload.h"

#include "payload/PayloadText.h"

#include <string_view>

namespace payload {

QByteArray ExtractPayload(QByteArray answer)
{
    // The standard library looks for the marker's first byte with memchr, many times faster than QByteArray's
    // general search over a large answer.
    const auto opening = std::string_view(answer.constData(), std::size_t(answer.size())).find(PayloadMarker);
    if (opening == std::string_view::npos)
        return {};
    const qsizetype start = qsizetype(opening) + qsizetype(PayloadMarker.size());
    char* text = answer.data();
    const qsizetype length = DecodePayloadTextInTwo(text + start, answer.size() - start, text);
    if (length < 0)
        return {};
    answer.truncate(length);
    return answer;
}

} // namespace payload
