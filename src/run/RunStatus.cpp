#include "RunStatus.h"

namespace run {
namespace {

QJsonObject kind(const QString& word)
{
    return {{QStringLiteral("kind"), word}};
}

// A stable word for each cause: the "kind" the results page tells them apart by.
QString causeWord(search::FailureCause cause)
{
    switch (cause) {
    case search::FailureCause::HostNotFound:
        return QStringLiteral("host-not-found");
    case search::FailureCause::Refused:
        return QStringLiteral("refused");
    case search::FailureCause::ConnectTimedOut:
        return QStringLiteral("connect-timeout");
    case search::FailureCause::ConnectFailed:
        return QStringLiteral("connect-failed");
    case search::FailureCause::NoAnswer:
        return QStringLiteral("timeout");
    case search::FailureCause::ClosedEarly:
        return QStringLiteral("closed");
    case search::FailureCause::ClosedInAnswer:
        return QStringLiteral("closed-in-answer");
    case search::FailureCause::HttpStatus:
        return QStringLiteral("http-status");
    case search::FailureCause::Unreadable:
        return QStringLiteral("unreadable");
    case search::FailureCause::NoPayload:
        return QStringLiteral("no-payload");
    case search::FailureCause::TooLarge:
        return QStringLiteral("too-large");
    case search::FailureCause::HeadTooLarge:
        return QStringLiteral("head-too-large");
    case search::FailureCause::Cancelled:
        return QStringLiteral("cancelled");
    case search::FailureCause::BadHost:
        return QStringLiteral("bad-host");
    case search::FailureCause::UntrustedHost:
        return QStringLiteral("untrusted-host");
    }
    return QStringLiteral("connect-failed");
}

} // namespace

QJsonObject SearchingStatus()
{
    return kind(QStringLiteral("searching"));
}

QJsonObject CancelledStatus()
{
    return kind(QStringLiteral("cancelled"));
}

QJsonObject NoticeStatus(const QString& text)
{
    QJsonObject status = kind(QStringLiteral("notice"));
    status.insert(QStringLiteral("text"), text);
    return status;
}

QJsonObject MessageStatus(const QString& text)
{
    QJsonObject status = kind(QStringLiteral("message"));
    status.insert(QStringLiteral("text"), text);
    return status;
}

QJsonObject QueryStatus(const search::ShopQuery& query)
{
    QJsonObject status = kind(QStringLiteral("query"));
    status.insert(QStringLiteral("keyword"), query.keyword);
    status.insert(QStringLiteral("lowest"), query.lowest + 1);
    status.insert(QStringLiteral("highest"), query.highest + 1);
    status.insert(QStringLiteral("mallOnly"), query.mallOnly);
    return status;
}

QJsonObject ExportedStatus(const QString& path)
{
    QJsonObject status = kind(QStringLiteral("exported"));
    status.insert(QStringLiteral("ok"), true);
    status.insert(QStringLiteral("path"), path);
    return status;
}

QJsonObject NotExportedStatus(const QString& reason)
{
    QJsonObject status = kind(QStringLiteral("exported"));
    status.insert(QStringLiteral("ok"), false);
    status.insert(QStringLiteral("reason"), reason);
    return status;
}

std::optional<QJsonObject> OutcomeStatus(const search::SearchOutcome& outcome, const QString& settingsLocation)
{
    using search::KeyTrouble;
    if (!outcome.failure && outcome.keyTrouble == KeyTrouble::None)
        return std::nullopt;
    QJsonObject status = kind(QStringLiteral("app-key"));
    QString blamedSetting = QStringLiteral("AppKey");
    if (const auto& failure = outcome.failure) {
        const bool http = failure->cause == search::FailureCause::HttpStatus;
        status = kind(causeWord(failure->cause));
        status.insert(QStringLiteral("detail"), http ? QStringLiteral("HTTP %1").arg(failure->status) : failure->host);
        status.insert(QStringLiteral("host"), failure->host);
        status.insert(QStringLiteral("seconds"), qint64(failure->limit.count()));
        status.insert(QStringLiteral("limitMiB"), qint64(failure->sizeLimit / (1024 * 1024)));
        if (failure->cause == search::FailureCause::BadHost || failure->cause == search::FailureCause::UntrustedHost)
            blamedSetting = QStringLiteral("ApiHost");
    }
    // What to mend, never the key itself: the host in the settings file, the key in the window's settings.
    if (blamedSetting == QLatin1String("ApiHost")) {
        status.insert(QStringLiteral("settingsFile"), settingsLocation);
        status.insert(QStringLiteral("settingsKey"), blamedSetting);
    } else if (outcome.keyTrouble != KeyTrouble::None) {
        status.insert(QStringLiteral("settingsKey"), blamedSetting);
        status.insert(QStringLiteral("keySet"), outcome.keyTrouble != KeyTrouble::NotSet);
    }
    return status;
}

} // namespace run
