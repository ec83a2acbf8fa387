/*
 * Turns a fetch error into a failure cause, and a cause into the word and the English line it is
 * told by. Word and line come from one constexpr table that is indexed by the cause's own value,
 * so its rows must keep the order of the enum; a static_assert checks this at build time.
 * DescribeFailure takes the cause's line and fills its placeholders from the failure's facts.
 * Causes that no fetch error maps to, such as NoPayload, BadHost or ServiceError, are set by the
 * search and paging code.
 */
#include "SearchFailure.h"

#include "search/QueryShops.h"
#include "search/SearchSettings.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>
#include <utility>

namespace search {
namespace {

// Each cause's page word and English line, in the order the causes are declared. In the line, {host}, {status},
// {seconds} and {mib} stand for the failure's facts.
struct CauseWords
{
    // Not used to find a row, which goes by position; it is there for the order check and for
    // AllFailureCauses.
    FailureCause cause;
    std::string_view pageWord;
    std::string_view line;
};

constexpr std::array Causes{
    CauseWords{FailureCause::HostNotFound, "host-not-found", "host not found: {host}"},
    CauseWords{FailureCause::Refused, "refused", "connection refused by {host}"},
    CauseWords{FailureCause::ConnectTimedOut, "connect-timeout", "no connection to {host} within {seconds} s"},
    CauseWords{FailureCause::ConnectFailed, "connect-failed", "cannot connect to {host}"},
    CauseWords{FailureCause::NoAnswer, "timeout", "no answer from {host} within {seconds} s"},
    CauseWords{FailureCause::ClosedEarly, "closed", "{host} closed the connection before answering"},
    CauseWords{FailureCause::ClosedInAnswer, "closed-in-answer",
               "{host} closed the connection in the middle of its answer"},
    CauseWords{FailureCause::HttpStatus, "http-status", "{host} answered HTTP {status}, without results"},
    CauseWords{FailureCause::Redirected, "redirect",
               "{host} answered HTTP {status} sending elsewhere, without results"},
    CauseWords{FailureCause::Unreadable, "unreadable", "the answer from {host} cannot be read"},
    CauseWords{FailureCause::NoPayload, "no-payload", "the answer from {host} holds no complete result"},
    CauseWords{FailureCause::NoShopList, "no-shop-list", "the answer from {host} holds no list of shops"},
    CauseWords{FailureCause::ServiceError, "service-error", "{host} answered error {status}: {message}"},
    CauseWords{FailureCause::TooLarge, "too-large", "the answer from {host} is over the limit of {mib} MiB"},
    CauseWords{FailureCause::HeadTooLarge, "head-too-large",
               "the head of the answer from {host} is over the limit of {mib} MiB"},
    CauseWords{FailureCause::Cancelled, "cancelled", "cancelled"},
    CauseWords{FailureCause::OutOfTime, "out-of-time", "no complete answer from {host} within {seconds} s"},
    CauseWords{FailureCause::BadHost, "bad-host", "not a HOST[:PORT]: \"{host}\""},
    CauseWords{FailureCause::UntrustedHost, "untrusted-host",
               "the key is not sent to the ApiHost setting: other accounts can change {host}"},
};

// Row i must hold the cause whose value is i. The loop finds a row swapped or left out in the
// middle; the count finds one left out at the end, which the loop alone would pass: without the
// UntrustedHost row, 18 rows would still match their indexes, but 18 + 1 is not 18.
constexpr bool inDeclaredOrder()
{
    for (std::size_t i = 0; i < Causes.size(); ++i) {
        if (std::size_t(Causes[i].cause) != i)
            return false;
    }
    return std::size_t(FailureCause::UntrustedHost) + 1 == Causes.size();
}
static_assert(inDeclaredOrder(), "every cause has its words, in the order the causes are declared");

const CauseWords& wordsOf(FailureCause cause)
{
    // The assertion above makes the value the right index; at() throws for a value outside the
    // table instead of reading past it.
    return Causes.at(std::size_t(cause));
}

QString fromAscii(std::string_view text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

} // namespace

std::optional<FailureCause> CauseOf(http::FetchError error)
{
    switch (error) {
    case http::FetchError::None:
        return std::nullopt;
    case http::FetchError::HostNotFound:
        return FailureCause::HostNotFound;
    case http::FetchError::Refused:
        return FailureCause::Refused;
    case http::FetchError::ConnectTimedOut:
        return FailureCause::ConnectTimedOut;
    case http::FetchError::Connect:
        return FailureCause::ConnectFailed;
    case http::FetchError::Closed:
        return FailureCause::ClosedEarly;
    case http::FetchError::ClosedInAnswer:
        return FailureCause::ClosedInAnswer;
    case http::FetchError::TimedOut:
        return FailureCause::NoAnswer;
    // Two errors share one cause: the user learns only that the answer cannot be read.
    case http::FetchError::LineTooLong:
    case http::FetchError::NoStatus:
        return FailureCause::Unreadable;
    case http::FetchError::TooLarge:
        return FailureCause::TooLarge;
    case http::FetchError::HeadTooLarge:
        return FailureCause::HeadTooLarge;
    case http::FetchError::Redirect:
        return FailureCause::Redirected;
    case http::FetchError::Status:
        return FailureCause::HttpStatus;
    case http::FetchError::Cancelled:
        return FailureCause::Cancelled;
    case http::FetchError::OutOfTime:
        return FailureCause::OutOfTime;
    }
    // Reached only by a value that has no case above. Q_UNREACHABLE lets the compiler assume this
    // does not happen, so a new FetchError needs its case here before anything returns it.
    Q_UNREACHABLE();
    return std::nullopt;
}

QString PageWord(FailureCause cause)
{
    return fromAscii(wordsOf(cause).pageWord);
}

QList<FailureCause> AllFailureCauses()
{
    QList<FailureCause> causes;
    // Read off the table, whose checked order is the declared one, so there is no second list to
    // keep in step.
    for (const CauseWords& words : Causes)
        causes.append(words.cause);
    return causes;
}

QString SecondsText(std::chrono::milliseconds limit)
{
    // Divided as a double, since whole numbers would make 300 ms into 0. The 'g' format drops
    // trailing zeros: 10000 ms gives "10", 1500 ms gives "1.5".
    return QString::number(double(limit.count()) / 1000, 'g', 12);
}

QString DescribeFailure(const SearchFailure& failure)
{
    // All facts are made for every failure, whether its line names them or not. Mebibytes are
    // whole and rounded down: 16777216 bytes read "16". The service's words pass through
    // Printable, so a line break in them cannot split the line, and sub_msg follows msg in
    // brackets only where there is one.
    const std::pair<std::string_view, QString> facts[] = {
        {"{host}", failure.host},
        {"{status}", QString::number(failure.status)},
        {"{seconds}", SecondsText(failure.limit)},
        {"{mib}", QString::number(failure.sizeLimit / (1024 * 1024))},
        {"{message}", Printable(failure.serviceWords.isEmpty()
                                    ? failure.message
                                    : failure.message + QStringLiteral(" (") + failure.serviceWords + u')')},
    };
    // In one pass: a fact's own text (a malformed host) is never read for placeholders.
    std::string_view line = wordsOf(failure.cause).line;
    QString described;
    // Each turn takes at least one character off the line, so the loop ends. In "cannot connect to
    // {host}" the text is copied letter by letter until the rest starts with "{host}"; then the
    // host is added and those six characters are dropped at once. A brace that opens no known
    // placeholder is copied as it stands.
    while (!line.empty()) {
        const auto fact = std::find_if(std::begin(facts), std::end(facts),
                                       [&](const auto& candidate) { return line.starts_with(candidate.first); });
        if (fact == std::end(facts)) {
            described += QLatin1Char(line.front());
            line.remove_prefix(1);
        } else {
            described += fact->second;
            line.remove_prefix(fact->first.size());
        }
    }
    return described;
}

} // namespace search
