#include "QueryShops.h"

#include "http/HttpClient.h"
#include "payload/ExtractPayload.h"
#include "search/ToolAddress.h"

#include <exception>

namespace search {

QByteArray QueryShops(http::HttpClient& client, const ToolAddress& tool, const QByteArray& queryText,
                      QueryReport* report, const std::stop_token& stop, QDeadlineTimer deadline) noexcept
{
    QueryReport ignored;
    QueryReport& told = report ? *report : ignored;
    try {
        http::FetchResult fetched = client.get(tool.endpoint(), tool.requestTarget(queryText), stop, deadline);
        told = {fetched.error, false, fetched.status, fetched.statusLine, fetched.answer.size()};
        if (fetched.error != http::FetchError::None)
            return {};
        QByteArray text = payload::ExtractPayload(std::move(fetched.answer));
        told.noPayload = text.isEmpty();
        return text;
    } catch (const std::exception&) {
        // Only memory running out throws here; the search then simply finds nothing.
        told.noPayload = true;
        return {};
    }
}

} // namespace search
