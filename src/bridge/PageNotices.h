#pragma once

#include <QJsonObject>
#include <QString>

namespace bridge {

// What the results page is told that is not about a search run, with the same stable "kind" words.
// A sentence for the page to add under what it shows (where the key is kept, and the like).
QJsonObject NoticeStatus(const QString& text);
// A message that comes and goes over the page (an action that ended).
QJsonObject MessageStatus(const QString& text);
// How saving the list ended: where it went, or why it did not.
QJsonObject ExportedStatus(const QString& path);
QJsonObject NotExportedStatus(const QString& reason);

} // namespace bridge
