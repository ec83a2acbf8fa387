/*
 * Turns the state of a search run, or of the loading of further pages, into JSON objects for the
 * results page. Each object starts from kind(), whose word tells the reader which other keys to
 * look for. The functions share no state; OutcomeStatus() is the one that has to choose, between a
 * failure, trouble with the key, and nothing to tell.
 */
#include "RunStatus.h"

namespace run {
namespace {

QJsonObject kind(const QString& word)
{
    return {{QStringLiteral("kind"), word}};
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

QJsonObject QueryStatus(const search::ShopQuery& query)
{
    QJsonObject status = kind(QStringLiteral("query"));
    status.insert(QStringLiteral("keyword"), query.keyword);
    // The query counts credit levels from 0 and the page from 1: a range of 0 to 19 is told as 1
    // to 20.
    status.insert(QStringLiteral("lowest"), query.lowest + 1);
    status.insert(QStringLiteral("highest"), query.highest + 1);
    status.insert(QStringLiteral("mallOnly"), query.mallOnly);
    return status;
}

QJsonObject PagesStatus(const QString& state, int page, int pages, int listed, int total, int repeats)
{
    QJsonObject status = kind(QStringLiteral("pages"));
    status.insert(QStringLiteral("state"), state);
    status.insert(QStringLiteral("page"), page);
    status.insert(QStringLiteral("pages"), pages);
    status.insert(QStringLiteral("listed"), listed);
    status.insert(QStringLiteral("total"), total);
    status.insert(QStringLiteral("repeats"), repeats);
    return status;
}

std::optional<QJsonObject> OutcomeStatus(const search::SearchOutcome& outcome, const QString& settingsLocation)
{
    using search::KeyTrouble;
    if (!outcome.failure && outcome.keyTrouble == KeyTrouble::None)
        return std::nullopt;
    // This kind stands when the search brought a result but there was trouble with the key; a
    // failure replaces the whole object below.
    QJsonObject status = kind(QStringLiteral("app-key"));
    QString blamedSetting = QStringLiteral("AppKey");
    if (const auto& failure = outcome.failure) {
        const bool http =
            failure->cause == search::FailureCause::HttpStatus || failure->cause == search::FailureCause::Redirected;
        status = kind(search::PageWord(failure->cause));
        status.insert(QStringLiteral("detail"), http ? QStringLiteral("HTTP %1").arg(failure->status) : failure->host);
        status.insert(QStringLiteral("host"), failure->host);
        // Divided as a double to keep fractions: a count of 1500 gives 1.5. The size limit below
        // is cut to whole MiB instead.
        status.insert(QStringLiteral("seconds"), double(failure->limit.count()) / 1000);
        status.insert(QStringLiteral("limitMiB"), qint64(failure->sizeLimit / (1024 * 1024)));
        if (failure->cause == search::FailureCause::ServiceError) {
            status.insert(QStringLiteral("code"), failure->status);
            status.insert(QStringLiteral("msg"), failure->message);
            status.insert(QStringLiteral("sub_msg"), failure->serviceWords);
        }
        // A host at fault takes precedence over any key trouble, so just one setting is named.
        if (failure->cause == search::FailureCause::BadHost || failure->cause == search::FailureCause::UntrustedHost)
            blamedSetting = QStringLiteral("ApiHost");
    }
    // What to mend, never the key itself: the host in the settings file, the key in the window's settings.
    if (blamedSetting == QLatin1String("ApiHost")) {
        status.insert(QStringLiteral("settingsFile"), settingsLocation);
        status.insert(QStringLiteral("settingsKey"), blamedSetting);
    } else if (outcome.keyTrouble != KeyTrouble::None) {
        // A failure without key trouble, and not caused by the host, gets neither hint. `keySet`
        // is false just for a key that was not set.
        status.insert(QStringLiteral("settingsKey"), blamedSetting);
        status.insert(QStringLiteral("keySet"), outcome.keyTrouble != KeyTrouble::NotSet);
    }
    return status;
}

} // namespace run
