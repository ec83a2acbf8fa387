/*
 * Runs a shop search from stored settings to a filled outcome. Settings are turned into a tool
 * address when they are set, so each run only checks that the address exists and that nobody else
 * can change its source, then composes the query, fetches through the shared client and translates
 * the report into an outcome. Failures travel in the outcome as a cause with its limits, and
 * trouble with the application key is recorded beside them, since a search can have either or
 * both.
 */
#include "ShopSearch.h"

#include "http/HttpClient.h"
#include "http/HttpResponse.h"
#include "search/CreditLevels.h"
#include "search/QueryShops.h"
#include "search/ToolAddress.h"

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
    // The closing quote is part of the match, so a longer member name starting with the same
    // letters does not pass.
    if (!QByteArrayView(start, payload.end()).startsWith("{\"error_response\""))
        return false;
    // Malformed JSON or a missing member gives an empty object here, so both texts below are empty
    // and the answer is false.
    const QJsonObject error =
        QJsonDocument::fromJson(payload).object().value(QLatin1String("error_response")).toObject();
    // Matches "appkey", "App Key" and "app_key" alike; built once, at the first call that gets
    // this far.
    static const QRegularExpression aboutTheKey(QStringLiteral("app[ _]?key"),
                                                QRegularExpression::CaseInsensitiveOption);
    return error.value(QLatin1String("msg")).toString().contains(aboutTheKey) ||
           error.value(QLatin1String("sub_msg")).toString().contains(aboutTheKey);
}

// The one client of every search, and the tool's address while the host setting is well-formed.
struct ShopSearch::Tool
{
    http::HttpClient client;
    std::optional<ToolAddress> address;

    // Needs `address` to be set, as it is read unchecked; run() returns before calling this when
    // there is none.
    SearchFailure failure(FailureCause cause, const QueryReport& report,
                          std::optional<std::chrono::milliseconds> timeLimit) const
    {
        SearchFailure failure{cause, QString::fromLatin1(address->endpoint().hostHeader())};
        failure.status = report.status;
        // With a time limit of 20 s, OutOfTime reports 20 s, while every other cause reports the
        // client's read timeout.
        failure.limit =
            cause == FailureCause::OutOfTime ? timeLimit.value_or(client.readTimeout()) : client.readTimeout();
        failure.sizeLimit =
            cause == FailureCause::HeadTooLarge ? http::MaxHeadBytes : http::HttpClient::DefaultBodyLimit;
        return failure;
    }
};

ShopSearch::ShopSearch(const SearchSettings& settings)
    : m_tool(std::make_unique<Tool>())
{
    setSettings(settings);
}

// Defined here, where Tool is complete, because the unique_ptr must be able to delete it.
ShopSearch::~ShopSearch() = default;

void ShopSearch::setSettings(const SearchSettings& settings)
{
    const std::optional<http::Endpoint> endpoint = ToolEndpoint(settings);
    // Compared before the reset below, which discards the old endpoint.
    if (!m_tool->address || !endpoint || m_tool->address->endpoint() != *endpoint)
        m_tool->client.forget();
    // Rebuilt even for an unchanged endpoint, because the address carries the key in its request
    // targets.
    m_tool->address.reset();
    if (endpoint)
        m_tool->address.emplace(*endpoint, settings.appKey);
    m_apiHost = settings.apiHost;
    m_apiHostChangeable = settings.apiHostChangeable;
    m_keySet = !settings.appKey.isEmpty();
}

void ShopSearch::setReadTimeout(std::chrono::milliseconds timeout)
{
    m_tool->client.setReadTimeout(timeout);
}

SearchOutcome ShopSearch::run(ShopQuery query, const std::stop_token& stop,
                              std::optional<std::chrono::milliseconds> timeLimit)
{
    const QDeadlineTimer deadline = timeLimit ? QDeadlineTimer(*timeLimit) : QDeadlineTimer(QDeadlineTimer::Forever);
    SearchOutcome outcome;
    outcome.toolHost =
        m_tool->address ? QString::fromLatin1(m_tool->address->endpoint().hostHeader()) : Printable(m_apiHost);
    // A missing key does not end the search; NotSet also keeps the check at the end from replacing
    // it with Refused.
    if (!m_keySet)
        outcome.keyTrouble = KeyTrouble::NotSet;
    if (!m_tool->address) {
        outcome.failure = SearchFailure{FailureCause::BadHost, Printable(m_apiHost)};
        return outcome;
    }
    // Whoever can change the file chooses where the key goes.
    if (!m_apiHostChangeable.isEmpty()) {
        outcome.failure = SearchFailure{FailureCause::UntrustedHost, m_apiHostChangeable};
        return outcome;
    }
    // `query` is this call's own copy, so the caller's levels stay as they were.
    OrderCreditRange(query.lowest, query.highest);
    QElapsedTimer clock;
    clock.start();
    QueryReport report;
    outcome.text = QueryShops(m_tool->client, *m_tool->address, ComposeQueryText(query), &report, stop, deadline,
                              query.asksFigures());
    outcome.took = std::chrono::milliseconds(clock.elapsed());
    outcome.statusLine = report.statusLine;
    outcome.answerSize = report.answerSize;
    outcome.controlFree = report.controlFree;
    if (const auto cause = CauseOf(report.error))
        outcome.failure = m_tool->failure(*cause, report, timeLimit);
    else if (report.noPayload)
        outcome.failure = m_tool->failure(FailureCause::NoPayload, report, timeLimit);
    if (outcome.keyTrouble == KeyTrouble::None && RefusesAppKey(outcome.text))
        outcome.keyTrouble = KeyTrouble::Refused;
    return outcome;
}

} // namespace search
