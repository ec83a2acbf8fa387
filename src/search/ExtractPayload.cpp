#include "ExtractPayload.h"

#include "search/LenientUtf8.h"

namespace search {
namespace {

constexpr QByteArrayView PayloadMarker = "^|^";

} // namespace

QByteArray ExtractPayload(QByteArrayView answer)
{
    const auto opening = answer.indexOf(PayloadMarker);
    if (opening < 0)
        return {};
    const QByteArrayView tail = answer.sliced(opening + PayloadMarker.size());
    const auto closing = tail.indexOf(PayloadMarker);
    if (closing < 0)
        return {};
    std::optional<QByteArray> text = DecodeLenientUtf8(tail.first(closing));
    if (!text)
        return {};
    // Order matters only in principle: no entity holds a character that another one turns into.
    return text->replace("&lt;", "<").replace("&quot;", "\"").replace("&gt;", ">");
}

} // namespace search
