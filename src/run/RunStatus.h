#pragma once

#include "search/ShopSearch.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace run {

// What the results page is told besides the result text, as one JSON object with a stable "kind" word:
// "searching", "cancelled", a failure's cause ("refused", "http-status", ...), "app-key", "notice", "message",
// "query" or "exported".
QJsonObject SearchingStatus();
QJsonObject CancelledStatus();
// A sentence for the page to add under what it shows (where the key is kept, and the like).
QJsonObject NoticeStatus(const QString& text);
// A message that comes and goes over the page (an action that ended).
QJsonObject MessageStatus(const QString& text);
// The search that the text just handed to the page answers: keyword, credit levels 1-20, mall shops only.
QJsonObject QueryStatus(const search::ShopQuery& query);
// How saving the list ended: where it went, or why it did not.
QJsonObject ExportedStatus(const QString& path);
QJsonObject NotExportedStatus(const QString& reason);
// The cause of a failed search, with a hint at the setting to mend when a setting is to blame; nothing for
// a search that went well.
std::optional<QJsonObject> OutcomeStatus(const search::SearchOutcome& outcome, const QString& settingsLocation);

} // namespace run
