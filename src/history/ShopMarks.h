#pragma once

#include "history/ShopMark.h"

#include <QSqlError>

#include <optional>

class QSqlDatabase;

namespace history {

// The marks' table, inside a database the caller has open (and, for a write, inside its write transaction). Each
// gives the error that stopped it, or nothing.

// Every shop marked or noted, the newest first; a row that does not read as a mark is left out, and left alone.
std::optional<QSqlError> ReadMarks(const QSqlDatabase& db, QList<ShopMark>& marks);
// Each shop's mark and note as given, at its time; a shop with neither is no longer kept.
std::optional<QSqlError> WriteMarks(const QSqlDatabase& db, const QList<ShopMark>& marks);
std::optional<QSqlError> DeleteMarks(const QSqlDatabase& db);

} // namespace history
