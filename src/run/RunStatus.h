#pragma once

#include "search/ShopSearch.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace run {

// What the results page is told of a search run besides the result text, as one JSON object with a stable "kind"
// word: "searching", "cancelled", a failure's cause ("refused", "http-status", ...), "app-key" or "query".
QJsonObject SearchingStatus();
QJsonObject CancelledStatus();
// The search that the text just handed to the page answers: keyword, credit levels 1-20, mall shops only.
QJsonObject QueryStatus(const search::ShopQuery& query);
// How loading more pages stands: "loading" page `page` of `pages`, "more" to be had, or "stopped" (the caller
// adds why); how many shops are listed of the total, and how many repeats were left out.
QJsonObject PagesStatus(const QString& state, int page, int pages, int listed, int total, int repeats);
// The cause of a failed search, with a hint at the setting to mend when a setting is to blame; nothing for
// a search that went well.
std::optional<QJsonObject> OutcomeStatus(const search::SearchOutcome& outcome, const QString& settingsLocation);

} // namespace run
