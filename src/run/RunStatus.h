#pragma once

#include "history/KeptSearch.h"
#include "history/ShopChanges.h"
#include "history/ShopMark.h"
#include "search/ShopPages.h"
#include "search/ShopSearch.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace run {

// Everything the results page is told besides the result text, each as one JSON object with a stable "kind" word;
// tests/site/statuses/ holds one of each kind, as the page's tests read them.
QJsonObject SearchingStatus();
QJsonObject CancelledStatus();
// The search that the text just handed to the page answers: keyword, credit levels 1-20, mall shops only.
QJsonObject QueryStatus(const search::ShopQuery& query);
// How loading more pages stands: "loading" page `page` of `pages`, "more" to be had, or "stopped" (the caller
// adds why); how many shops are listed of the total, how many the service said it found on the last page, and how
// many repeats were left out.
QJsonObject PagesStatus(const QString& state, int page, int pages, int listed, int total, int serviceTotal,
                        int repeats);
// Why loading stopped, as the page reads it: a stop rule's word, or "cancelled", "failed", "page-failed",
// "host-changed".
QString PagesReasonWord(search::PagesEnd end);
// A kept search's time as the page says it: "12月15日 14:02".
QString KeptTime(const QDateTime& time);
// What the list shown holds that the search it is compared with did not: the positions of the shops added and of
// those whose credit rose, how many went (-1 while not known); or that the last one read fewer pages.
QJsonObject ChangesStatus(const history::Comparison& comparison);
// The searches kept, newest first, for the page's list of them.
QJsonObject HistoryStatus(const QList<history::SearchSummary>& searches);
// The list shown was kept at `when`, and is shown with no request.
QJsonObject KeptStatus(const QDateTime& when);
// Every shop's mark and note, for the page to show in every list: by the shop's identity, the newest first.
QJsonObject MarksStatus(const QList<history::ShopMark>& marks);
// The kept search asked for is no longer in the history (another program forgot it): a message over the page.
QJsonObject KeptGoneStatus();

// What the page is told that is not about a search: a sentence for the page to add over its foot until it is taken
// away (where the key is kept, and the like); a message that comes and goes (an action that ended); how saving the
// list ended, where it went or why it did not.
QJsonObject NoticeStatus(const QString& text);
QJsonObject MessageStatus(const QString& text);
QJsonObject ExportedStatus(const QString& path);
QJsonObject NotExportedStatus(const QString& reason);
// The cause of a failed search, with a hint at the setting to mend when a setting is to blame; nothing for
// a search that went well.
std::optional<QJsonObject> OutcomeStatus(const search::SearchOutcome& outcome, const QString& settingsLocation);

} // namespace run
