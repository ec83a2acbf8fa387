#pragma once

#include "history/KeptSearch.h"

#include <QByteArrayView>
#include <QSqlQuery>

#include <optional>

namespace history {

// A list read back is made room for at most this many shops ahead; the rest as they come.
inline constexpr int ShopsReservedAhead = 65536;

// The columns of a search as KeptSummary reads them, for a SELECT ... FROM searches.
extern const QString SearchColumns;

// A kept search's row, read back and checked as anything else read from a file: credit levels within the
// twenty, counts and the time that can be, a mall flag that is one. nullopt for a row that fails: the file is
// damaged, whoever wrote it.
std::optional<SearchSummary> KeptSummary(const QSqlQuery& row);

// A part of a kept search's list is one row of `listings`, not a row a shop: the ids of its shops in `shops`, and
// beside them what each listed then (credit, seller, figures). 4,000 rows would cost several times the rest of the
// search's keeping.
QByteArray ShopIdsBlob(const QList<qint64>& ids);
// The ids as written; nullopt for a blob that holds anything else.
std::optional<QList<qint64>> ReadShopIds(QByteArrayView blob);
// What each shop listed then, in CBOR: an array of [credit, seller, commission, promotions, items], NULL for a
// figure not given.
QByteArray ListedBlob(const QList<KeptShop>& shops);
// The shops as listed, with their credit, seller and figures set and their title, link and kind to be found by their
// ids; checked as the rows are: nullopt for a blob this program could never have written.
std::optional<QList<KeptShop>> ReadListed(QByteArrayView blob);

// A bound value of an optional figure: NULL where there is none.
QVariant FigureValue(const std::optional<qint64>& figure);
// A text as bound: SQLite takes a null QString for NULL, and a missing field or keyword is an empty text.
QString BoundText(const QString& value);

} // namespace history
