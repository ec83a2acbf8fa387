#include "QueryShops.h"

#include "http/HttpClient.h"
#include "payload/PayloadStream.h"
#include "search/PublisherIds.h"
#include "search/ToolAddress.h"

#include <exception>

namespace search {
namespace {

// The answer's result text decoded as it arrives, its ids rewritten part by part while still in the cache.
class ResultAsItArrives final : public http::BodyWatcher
{
public:
    void arrived(char* body, qsizetype size) override { m_text.arrived(body, size); }
    void ended() override { m_text.settle(); }
    QByteArray finish(QByteArray answer) { return m_text.finish(std::move(answer)); }

private:
    payload::PayloadStream m_text{RewritePublisherId};
};

} // namespace

QByteArray QueryShops(http::HttpClient& client, const ToolAddress& tool, const QByteArray& queryText,
                      QueryReport* report, const std::stop_token& stop, QDeadlineTimer deadline) noexcept
{
    QueryReport ignored;
    QueryReport& told = report ? *report : ignored;
    try {
        ResultAsItArrives result;
        http::FetchResult fetched = client.get(tool.endpoint(), tool.requestTarget(queryText), stop, deadline, &result);
        told = {fetched.error, false, fetched.status, fetched.statusLine, fetched.answer.size()};
        if (fetched.error != http::FetchError::None)
            return {};
        QByteArray text = result.finish(std::move(fetched.answer));
        told.noPayload = text.isEmpty();
        return text;
    } catch (const std::exception&) {
        // Only memory running out throws here; the search then simply finds nothing.
        told.noPayload = true;
        return {};
    }
}

} // namespace search
