#include "SearchFailure.h"

namespace search {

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
    case http::FetchError::LineTooLong:
    case http::FetchError::NoStatus:
        return FailureCause::Unreadable;
    case http::FetchError::TooLarge:
        return FailureCause::TooLarge;
    case http::FetchError::HeadTooLarge:
        return FailureCause::HeadTooLarge;
    case http::FetchError::Redirect:
    case http::FetchError::Status:
        return FailureCause::HttpStatus;
    case http::FetchError::Cancelled:
        return FailureCause::Cancelled;
    }
    return FailureCause::ConnectFailed;
}

QString DescribeFailure(const SearchFailure& failure)
{
    const QString& host = failure.host;
    const auto seconds = QString::number(failure.limit.count());
    switch (failure.cause) {
    case FailureCause::HostNotFound:
        return QStringLiteral("host not found: %1").arg(host);
    case FailureCause::Refused:
        return QStringLiteral("connection refused by %1").arg(host);
    case FailureCause::ConnectTimedOut:
        return QStringLiteral("no connection to %1 within %2 s").arg(host, seconds);
    case FailureCause::ConnectFailed:
        return QStringLiteral("cannot connect to %1").arg(host);
    case FailureCause::NoAnswer:
        return QStringLiteral("no answer from %1 within %2 s").arg(host, seconds);
    case FailureCause::ClosedEarly:
        return QStringLiteral("%1 closed the connection before answering").arg(host);
    case FailureCause::ClosedInAnswer:
        return QStringLiteral("%1 closed the connection in the middle of its answer").arg(host);
    case FailureCause::HttpStatus:
        return QStringLiteral("%1 answered HTTP %2, without results").arg(host).arg(failure.status);
    case FailureCause::Unreadable:
        return QStringLiteral("the answer from %1 cannot be read").arg(host);
    case FailureCause::NoPayload:
        return QStringLiteral("the answer from %1 holds no complete result").arg(host);
    case FailureCause::TooLarge:
        return QStringLiteral("the answer from %1 is over the limit of %2 MiB")
            .arg(host)
            .arg(failure.sizeLimit / (1024 * 1024));
    case FailureCause::HeadTooLarge:
        return QStringLiteral("the head of the answer from %1 is over the limit of %2 MiB")
            .arg(host)
            .arg(failure.sizeLimit / (1024 * 1024));
    case FailureCause::Cancelled:
        return QStringLiteral("cancelled");
    case FailureCause::BadHost:
        return QStringLiteral("not a HOST[:PORT]: \"%1\"").arg(host);
    case FailureCause::UntrustedHost:
        return QStringLiteral("the key is not sent to the ApiHost setting: other accounts can change %1").arg(host);
    }
    return {};
}

} // namespace search
