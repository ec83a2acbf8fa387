#include "QueryShops.h"

#include "search/ExtractPayload.h"
#include "search/HttpClient.h"
#include "search/ToolAddress.h"

#include <exception>

namespace search {

QByteArray QueryShops(HttpClient& client, const ToolAddress& tool, const QByteArray& queryText, QueryReport* report,
                      std::stop_token stop) noexcept
{
    QueryReport ignored;
    QueryReport& told = report ? *report : ignored;
    try {
        FetchResult fetched = client.get(tool.endpoint(), tool.requestTarget(queryText), std::move(stop));
        told = {fetched.error, false, fetched.status, fetched.statusLine, fetched.answer.size()};
        if (fetched.error != FetchError::None)
            return {};
        QByteArray payload = ExtractPayload(std::move(fetched.answer));
        told.noPayload = payload.isEmpty();
        return payload;
    } catch (const std::exception&) {
        // Only memory running out throws here; the search then simply finds nothing.
        told.noPayload = true;
        return {};
    }
}

} // namespace search
