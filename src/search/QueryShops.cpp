#include "QueryShops.h"

#include "http/HttpClient.h"
#include "payload/ControlCharacters.h"
#include "payload/PayloadStream.h"
#include "search/PublisherIds.h"
#include "search/ToolAddress.h"

#include <algorithm>
#include <exception>

namespace search {
namespace {

// The answer's result text decoded as it arrives, its ids rewritten and its control characters looked for part by
// part, while each part is still in the cache.
class ResultAsItArrives final : public http::BodyWatcher
{
public:
    void arrived(char* body, qsizetype size) override { m_text.arrived(body, size); }
    void ended() override { m_text.settle(); }
    QByteArray finish(QByteArray answer) { return m_text.finish(std::move(answer)); }
    // Whether a text given whole holds a control character.
    bool sawControl() const { return m_sawControl; }

private:
    void take(char* text, qsizetype from, qsizetype to)
    {
        RewritePublisherId(text, from, to);
        // A C1 control's lead byte at the end of the last part is told by the first byte of this one.
        const qsizetype after = std::max<qsizetype>(0, from - 1);
        m_sawControl = m_sawControl || payload::FirstControlCharacter(text, after, to, to) < to;
    }

    bool m_sawControl = false;
    payload::PayloadStream m_text{[this](char* text, qsizetype from, qsizetype to) { take(text, from, to); }};
};

} // namespace

QByteArray QueryShops(http::HttpClient& client, const ToolAddress& tool, const QByteArray& queryText,
                      QueryReport* report, const std::stop_token& stop, QDeadlineTimer deadline, bool figures) noexcept
{
    QueryReport ignored;
    QueryReport& told = report ? *report : ignored;
    try {
        ResultAsItArrives result;
        http::FetchResult fetched =
            client.get(tool.endpoint(), tool.requestTarget(queryText, figures), stop, deadline, &result);
        told = {fetched.error, false, fetched.status, fetched.statusLine, fetched.answer.size()};
        if (fetched.error != http::FetchError::None)
            return {};
        QByteArray text = result.finish(std::move(fetched.answer));
        told.noPayload = text.isEmpty();
        told.controlFree = !text.isEmpty() && !result.sawControl();
        return text;
    } catch (const std::exception&) {
        // Only memory running out throws here; the search then simply finds nothing.
        told.noPayload = true;
        return {};
    }
}

} // namespace search
