#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace search {

// Why a search found nothing to show, as the user is told it.
enum class FailureCause {
    HostNotFound,
    Refused,
    ConnectTimedOut,
    ConnectFailed,
    NoAnswer,       // no answer within the read timeout
    ClosedEarly,    // the connection closed before an answer
    ClosedInAnswer, // the connection closed inside the answer's body
    HttpStatus,     // a status that gives no body
    Redirected,     // a redirect, or any status with a Location: the tool is not where it was looked for
    Unreadable,     // a status or header line the client cannot read
    NoPayload,      // an answer without a complete result text
    NoShopList,     // a later page's result text that is no list of shops
    ServiceError,   // a later page's result text that is the service's error answer
    TooLarge,       // an answer over the size limit
    HeadTooLarge,   // an answer's head over the head limit
    Cancelled,
    OutOfTime,     // the search's time in all ran out
    BadHost,       // the ApiHost setting is not a host or host:port
    UntrustedHost, // the ApiHost setting comes from a file that other accounts can change
};

struct SearchFailure
{
    FailureCause cause;
    QString host; // the tool's host[:port], the malformed setting for BadHost, what others can change for UntrustedHost
    int status = 0;                    // for HttpStatus; the service's error code for ServiceError
    std::chrono::milliseconds limit{}; // for the timeouts and OutOfTime
    qsizetype sizeLimit = 0;           // for TooLarge and HeadTooLarge, in bytes
    QString message{};                 // for ServiceError: the service's words (msg), and its own (sub_msg)
    QString serviceWords{};
};

// The stable word that the results page tells a cause by: "refused", "timeout", ...
QString PageWord(FailureCause cause);
// Every cause, in the order declared: for whoever must know each one's words.
QList<FailureCause> AllFailureCauses();

// One line in English for the command line: "connection refused by 127.0.0.1:8080".
QString DescribeFailure(const SearchFailure& failure);

// A time limit in seconds as people write it: "10", "0.3".
QString SecondsText(std::chrono::milliseconds limit);

} // namespace search
