#include "ShopSearch.h"

#include "http/HttpResponse.h"
#include "payload/PublisherIds.h"
#include "search/CreditLevels.h"
#include "search/QueryShops.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cctype>

namespace search {

bool RefusesAppKey(const QByteArray& payload)
{
    // Only the tool's short error answers are worth parsing (a large text that starts like one would cost several
    // times its size); a list of shops never starts this way. (No trimmed(): on a large result it would copy the
    // whole text.)
    if (payload.size() > MaxErrorAnswerSize)
        return false;
    const auto start = std::find_if_not(payload.begin(), payload.end(), [](char c) { return std::isspace(uchar(c)); });
    if (!QByteArrayView(start, payload.end()).startsWith("{\"error_response\""))
        return false;
    const QJsonObject error =
        QJsonDocument::fromJson(payload).object().value(QLatin1String("error_response")).toObject();
    static const QRegularExpression aboutTheKey(QStringLiteral("app[ _]?key"),
                                                QRegularExpression::CaseInsensitiveOption);
    return error.value(QLatin1String("msg")).toString().contains(aboutTheKey) ||
           error.value(QLatin1String("sub_msg")).toString().contains(aboutTheKey);
}

ShopSearch::ShopSearch(const SearchSettings& settings)
{
    setSettings(settings);
}

void ShopSearch::setSettings(const SearchSettings& settings)
{
    const std::optional<http::Endpoint> endpoint = settings.endpoint();
    if (!m_tool || !endpoint || m_tool->endpoint() != *endpoint)
        m_client.forget();
    m_tool.reset();
    if (endpoint)
        m_tool.emplace(*endpoint, settings.appKey);
    m_apiHost = settings.apiHost;
    m_apiHostChangeable = settings.apiHostChangeable;
    m_keySet = !settings.appKey.isEmpty();
}

SearchFailure ShopSearch::failure(FailureCause cause, const QueryReport& report,
                                  std::optional<std::chrono::milliseconds> timeLimit) const
{
    SearchFailure failure{cause, QString::fromLatin1(m_tool->endpoint().hostHeader())};
    failure.status = report.status;
    failure.limit =
        cause == FailureCause::OutOfTime ? timeLimit.value_or(m_client.readTimeout()) : m_client.readTimeout();
    failure.sizeLimit = cause == FailureCause::HeadTooLarge ? http::MaxHeadBytes : http::HttpClient::DefaultBodyLimit;
    return failure;
}

SearchOutcome ShopSearch::run(ShopQuery query, std::stop_token stop, std::optional<std::chrono::milliseconds> timeLimit)
{
    const QDeadlineTimer deadline = timeLimit ? QDeadlineTimer(*timeLimit) : QDeadlineTimer(QDeadlineTimer::Forever);
    SearchOutcome outcome;
    if (!m_keySet)
        outcome.keyTrouble = KeyTrouble::NotSet;
    if (!m_tool) {
        outcome.failure = SearchFailure{FailureCause::BadHost, http::Printable(m_apiHost)};
        return outcome;
    }
    // Whoever can change the file chooses where the key goes.
    if (!m_apiHostChangeable.isEmpty()) {
        outcome.failure = SearchFailure{FailureCause::UntrustedHost, m_apiHostChangeable};
        return outcome;
    }
    OrderCreditRange(query.lowest, query.highest);
    QElapsedTimer clock;
    clock.start();
    QueryReport report;
    outcome.text =
        payload::RewritePublisherId(QueryShops(m_client, *m_tool, ComposeQueryText(query), &report, stop, deadline));
    outcome.took = std::chrono::milliseconds(clock.elapsed());
    outcome.statusLine = report.statusLine;
    outcome.answerSize = report.answerSize;
    if (const auto cause = CauseOf(report.error))
        outcome.failure = failure(*cause, report, timeLimit);
    else if (report.noPayload)
        outcome.failure = failure(FailureCause::NoPayload, report, timeLimit);
    if (outcome.keyTrouble == KeyTrouble::None && RefusesAppKey(outcome.text))
        outcome.keyTrouble = KeyTrouble::Refused;
    return outcome;
}

} // namespace search
