#pragma once

#include "history/KeptSearch.h"

#include <QSqlQuery>

#include <optional>

namespace history {

// The columns of a search as KeptSummary reads them, for a SELECT ... FROM searches.
extern const QString SearchColumns;

// A kept search's row, read back and checked as anything else read from a file: credit levels within the
// twenty, counts and the time that can be, a mall flag that is one. nullopt for a row that fails: the file is
// damaged, whoever wrote it.
std::optional<SearchSummary> KeptSummary(const QSqlQuery& row);

// The columns of a shop of a kept search's list as KeptListedShop reads them, for a SELECT ... FROM listed JOIN shops.
extern const QString ListedColumns;

// A shop of a kept search's list (title, link, credit, kind, and its figures then), checked the same way.
std::optional<KeptShop> KeptListedShop(const QSqlQuery& row);

// A bound value of an optional figure: NULL where there is none.
QVariant FigureValue(const std::optional<qint64>& figure);
// A text as bound: SQLite takes a null QString for NULL, and a missing field or keyword is an empty text.
QString BoundText(const QString& value);

} // namespace history
