#pragma once

#include "search/ShopSearch.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace run {

// What the results page is told besides the result text, as one JSON object with a stable "kind" word:
// "searching", "cancelled", a failure's cause ("refused", "http-status", ...), "app-key", or "notice".
QJsonObject SearchingStatus();
QJsonObject CancelledStatus();
// A sentence for the page to add under what it shows (where the key is kept, and the like).
QJsonObject NoticeStatus(const QString& text);
// The cause of a failed search, with a hint at the setting to mend when a setting is to blame; nothing for
// a search that went well.
std::optional<QJsonObject> OutcomeStatus(const search::SearchOutcome& outcome, const QString& settingsLocation);

} // namespace run
