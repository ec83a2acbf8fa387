/*
 * Builds the JSON objects that tell the page how things stand. Each builder starts from kind(),
 * which sets the word that tells one status from another, and adds its own fields. The query shown
 * and the rows of the history share insertFigures, so both name the figures alike and in the same
 * units. No state is held between calls, and OutcomeStatus alone may give nothing.
 */
#include "RunStatus.h"

#include <QJsonArray>

namespace run {
namespace {

QJsonObject kind(const QString& word)
{
    return {{QStringLiteral("kind"), word}};
}

// What a search asked of the figures, only what it asked: commission in percent, the others as counts, the order
// by its word ("commission", "promotions", "items").
void insertFigures(QJsonObject& status, bool details, const search::FigureRange& commission,
                   const search::FigureRange& promotions, const search::FigureRange& items, search::FigureOrder order,
                   bool ascending)
{
    // Each end is written only if it is set, so a missing key means an open end. The names and
    // units match those FiguresAsked reads: a commission of 1250 is written as 12.5, which it
    // scales back to 1250.
    const auto insertRange = [&](const char* name, const search::FigureRange& range, double unit) {
        if (range.from)
            status.insert(QLatin1String(name) + QLatin1String("From"), double(*range.from) / unit);
        if (range.to)
            status.insert(QLatin1String(name) + QLatin1String("To"), double(*range.to) / unit);
    };
    if (details)
        status.insert(QStringLiteral("details"), true);
    insertRange("commission", commission, 100);
    insertRange("promotions", promotions, 1);
    insertRange("items", items, 1);
    // The direction means nothing without an order, so both keys are there or neither is.
    if (order != search::FigureOrder::None) {
        status.insert(QStringLiteral("order"), search::FigureOrderWord(order));
        status.insert(QStringLiteral("ascending"), ascending);
    }
}

// Copies the positions in their given order, with no shift to counting from one.
QJsonArray positions(const QList<int>& list)
{
    QJsonArray array;
    for (const int position : list)
        array.append(position);
    return array;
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
    // Levels are counted from zero in the query and from one on the page: 0 to 19 is shown as 1 to
    // 20.
    status.insert(QStringLiteral("lowest"), query.lowest + 1);
    status.insert(QStringLiteral("highest"), query.highest + 1);
    status.insert(QStringLiteral("mallOnly"), query.mallOnly);
    insertFigures(status, query.details, query.commission, query.promotions, query.items, query.order, query.ascending);
    return status;
}

QJsonObject PagesStatus(const QString& state, int page, int pages, int listed, int total, int serviceTotal, int repeats)
{
    // The caller chooses the state word and may add further keys to the object returned, as
    // PageLoader does with its reason and page limit.
    QJsonObject status = kind(QStringLiteral("pages"));
    status.insert(QStringLiteral("state"), state);
    status.insert(QStringLiteral("page"), page);
    status.insert(QStringLiteral("pages"), pages);
    status.insert(QStringLiteral("listed"), listed);
    status.insert(QStringLiteral("total"), total);
    status.insert(QStringLiteral("serviceTotal"), serviceTotal);
    status.insert(QStringLiteral("repeats"), repeats);
    return status;
}

QString PagesReasonWord(search::PagesEnd end)
{
    // There is no default, so a compiler that checks switches over enums can point out a value
    // added later. Each value needs its own word here, because running on to Q_UNREACHABLE is
    // undefined behaviour.
    switch (end) {
    case search::PagesEnd::Complete:
        return QStringLiteral("complete");
    case search::PagesEnd::CountDiffers:
        return QStringLiteral("count-differs");
    case search::PagesEnd::EmptyPage:
        return QStringLiteral("empty-page");
    case search::PagesEnd::OnlyRepeats:
        return QStringLiteral("only-repeats");
    case search::PagesEnd::PageLimit:
        return QStringLiteral("page-limit");
    }
    Q_UNREACHABLE();
    return {};
}

QString KeptTime(const QDateTime& time)
{
    // The text has no year and uses the 24-hour clock, with hours and minutes padded but not the
    // month and day: 2 January at 9:05 in the morning gives "1月2日 09:05".
    return time.toString(QStringLiteral("M月d日 HH:mm"));
}

QJsonObject ChangesStatus(const history::Comparison& comparison)
{
    QJsonObject status = kind(QStringLiteral("changes"));
    status.insert(QStringLiteral("since"), KeptTime(comparison.since));
    // When the earlier search read fewer pages, only their number is told; the lists of changes
    // are left out altogether, so a reader has to look for this key first.
    if (comparison.fewerPages) {
        status.insert(QStringLiteral("fewerPages"), comparison.pagesThen);
        return status;
    }
    status.insert(QStringLiteral("added"), positions(comparison.changes.added));
    status.insert(QStringLiteral("rose"), positions(comparison.changes.creditRose));
    status.insert(QStringLiteral("commissionRose"), positions(comparison.changes.commissionRose));
    // -1 stands for a count that is not known, which keeps it apart from 0, where no shop is gone.
    status.insert(QStringLiteral("removed"), comparison.removedCounted ? comparison.changes.removed : -1);
    return status;
}

QJsonObject HistoryStatus(const QList<history::SearchSummary>& searches)
{
    QJsonArray rows;
    // Rows keep the order of the list passed in; nothing is sorted here. Levels are shifted by one
    // as in QueryStatus.
    for (const history::SearchSummary& search : searches) {
        QJsonObject row{
            {QStringLiteral("id"), search.id},
            {QStringLiteral("keyword"), search.inputs.keyword},
            {QStringLiteral("lowest"), search.inputs.lowest + 1},
            {QStringLiteral("highest"), search.inputs.highest + 1},
            {QStringLiteral("mallOnly"), search.inputs.mallOnly},
            {QStringLiteral("when"), KeptTime(search.ran)},
            {QStringLiteral("shops"), search.shopCount},
            {QStringLiteral("startup"), search.startup},
        };
        const history::SearchInputs& asked = search.inputs;
        // The figures go straight into the row, beside the keyword and levels, under the same keys
        // as in QueryStatus.
        insertFigures(row, asked.details, asked.commission, asked.promotions, asked.items, asked.order,
                      asked.ascending);
        rows.append(row);
    }
    QJsonObject status = kind(QStringLiteral("history"));
    status.insert(QStringLiteral("searches"), rows);
    return status;
}

QJsonObject KeptGoneStatus()
{
    // Uses the general "message" kind, so it has no word of its own for the page to tell it by.
    return MessageStatus(QStringLiteral("这次搜索已不在搜索历史中。"));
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

QJsonObject ExportedStatus(const QString& path)
{
    // Success and failure share the kind "exported"; "ok" tells them apart, and decides whether
    // "path" or "reason" is there.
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

QJsonObject MarksStatus(const QList<history::ShopMark>& marks)
{
    QJsonArray rows;
    // The time goes out as milliseconds since the epoch, not as the text KeptTime makes, so the
    // exact moment is not lost.
    for (const history::ShopMark& mark : marks)
        rows.append(QJsonObject{{QStringLiteral("shop"), mark.shop},
                                {QStringLiteral("mark"), history::MarkWord(mark.kind)},
                                {QStringLiteral("note"), mark.note},
                                {QStringLiteral("when"), mark.when.toMSecsSinceEpoch()}});
    QJsonObject status = kind(QStringLiteral("marks"));
    status.insert(QStringLiteral("marks"), rows);
    return status;
}

QJsonObject KeptStatus(const QDateTime& when)
{
    QJsonObject status = kind(QStringLiteral("kept"));
    status.insert(QStringLiteral("when"), KeptTime(when));
    return status;
}

std::optional<QJsonObject> OutcomeStatus(const search::SearchOutcome& outcome, const QString& settingsLocation)
{
    using search::KeyTrouble;
    // Key trouble is reported even when the search itself did not fail; only with neither is there
    // nothing to tell.
    if (!outcome.failure && outcome.keyTrouble == KeyTrouble::None)
        return std::nullopt;
    // This start stands for key trouble without a failure; where there is a failure, the whole
    // object is replaced below by one with the failure's own kind.
    QJsonObject status = kind(QStringLiteral("app-key"));
    QString blamedSetting = QStringLiteral("AppKey");
    if (const auto& failure = outcome.failure) {
        const bool http =
            failure->cause == search::FailureCause::HttpStatus || failure->cause == search::FailureCause::Redirected;
        status = kind(search::PageWord(failure->cause));
        // For an HTTP status or a redirect the detail is the code, such as "HTTP 404"; for any
        // other cause it is the host.
        status.insert(QStringLiteral("detail"), http ? QStringLiteral("HTTP %1").arg(failure->status) : failure->host);
        status.insert(QStringLiteral("host"), failure->host);
        // The limit is divided as a double, so 1500 milliseconds become 1.5 seconds.
        status.insert(QStringLiteral("seconds"), double(failure->limit.count()) / 1000);
        // Whole MiB only: a limit of 10485760 bytes gives 10, and a remainder is dropped.
        status.insert(QStringLiteral("limitMiB"), qint64(failure->sizeLimit / (1024 * 1024)));
        // These three keys exist only for an error the service itself reported; here the status
        // number is its error code, not an HTTP one.
        if (failure->cause == search::FailureCause::ServiceError) {
            status.insert(QStringLiteral("code"), failure->status);
            status.insert(QStringLiteral("msg"), failure->message);
            status.insert(QStringLiteral("sub_msg"), failure->serviceWords);
        }
        if (failure->cause == search::FailureCause::BadHost || failure->cause == search::FailureCause::UntrustedHost)
            blamedSetting = QStringLiteral("ApiHost");
    }
    // What to mend, never the key itself: the host in the settings file, the key in the window's settings.
    if (blamedSetting == QLatin1String("ApiHost")) {
        // A host to blame comes before any key trouble: the status names one setting at most, and
        // the file's location goes only with the host.
        status.insert(QStringLiteral("settingsFile"), settingsLocation);
        status.insert(QStringLiteral("settingsKey"), blamedSetting);
    } else if (outcome.keyTrouble != KeyTrouble::None) {
        status.insert(QStringLiteral("settingsKey"), blamedSetting);
        // False when no key is set at all, true when there is one but it is in trouble, so the
        // page can word the two differently.
        status.insert(QStringLiteral("keySet"), outcome.keyTrouble != KeyTrouble::NotSet);
    }
    return status;
}

} // namespace run
