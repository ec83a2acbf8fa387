#include "QueryShops.h"

#include "search/ExtractPayload.h"
#include "search/HttpClient.h"
#include "search/ToolAddress.h"

#include <exception>

namespace search {

QByteArray QueryShops(HttpClient& client, const ToolAddress& tool, const QByteArray& queryText) noexcept
{
    try {
        FetchResult fetched = client.get(tool.endpoint(), tool.requestTarget(queryText));
        if (fetched.error != FetchError::None)
            return {};
        return ExtractPayload(std::move(fetched.answer));
    } catch (const std::exception&) {
        // A search that could not be fetched shows no shops; why is not the user's concern.
        return {};
    }
}

} // namespace search
