/*
 * Moves marks between ShopMark values and the marks table, over a connection the caller provides.
 * A statement that fails to prepare or execute comes back as its QSqlError. No function here
 * begins or ends a transaction: when WriteMarks stops at a failing row, the rows before it have
 * already run, and undoing them rests with the caller.
 */
#include "ShopMarks.h"

#include "history/KeptRows.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace history {
namespace {

// A row with an unknown word, an overlong note, a time of 0 or less, or neither mark nor note
// gives nullopt, and ReadMarks passes over it and goes on. The value numbers follow the SELECT's
// column order.
std::optional<ShopMark> markOf(const QSqlQuery& row)
{
    const std::optional<ShopMark::Kind> kind = MarkNamed(row.value(3).toString());
    const QString note = row.value(4).toString();
    const qint64 when = row.value(5).toLongLong();
    if (!kind || !NoteFits(note) || when <= 0 || (*kind == ShopMark::Kind::None && note.isEmpty()))
        return std::nullopt;
    return ShopMark{row.value(0).toString(),
                    row.value(1).toString(),
                    row.value(2).toString(),
                    *kind,
                    note,
                    QDateTime::fromMSecsSinceEpoch(when)};
}

} // namespace

std::optional<QSqlError> ReadMarks(const QSqlDatabase& db, QList<ShopMark>& marks)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // Ordering by shop as well gives marks with the same time a steady order.
    if (!query.exec(QStringLiteral("SELECT shop, title, link, mark, note, changed FROM marks "
                                   "ORDER BY changed DESC, shop")))
        return query.lastError();
    while (query.next()) {
        if (const std::optional<ShopMark> mark = markOf(query))
            marks.append(*mark);
    }
    return std::nullopt;
}

std::optional<QSqlError> WriteMarks(const QSqlDatabase& db, const QList<ShopMark>& marks)
{
    QSqlQuery kept(db);
    QSqlQuery gone(db);
    if (!kept.prepare(QStringLiteral("INSERT OR REPLACE INTO marks (shop, title, link, mark, note, changed) "
                                     "VALUES (?, ?, ?, ?, ?, ?)")))
        return kept.lastError();
    if (!gone.prepare(QStringLiteral("DELETE FROM marks WHERE shop = ?")))
        return gone.lastError();
    for (const ShopMark& mark : marks) {
        // None with an empty note deletes the row; None with a note is still kept.
        QSqlQuery& query = mark.kind == ShopMark::Kind::None && mark.note.isEmpty() ? gone : kept;
        // Values bind by position, so shop comes first in both statements; after exec() the next
        // mark binds from the first position again.
        query.addBindValue(BoundText(mark.shop));
        if (&query == &kept) {
            for (const QVariant& value :
                 {QVariant(BoundText(mark.title)), QVariant(BoundText(mark.link)), QVariant(MarkWord(mark.kind)),
                  QVariant(BoundText(mark.note)), QVariant(mark.when.toMSecsSinceEpoch())})
                query.addBindValue(value);
        }
        if (!query.exec())
            return query.lastError();
    }
    return std::nullopt;
}

std::optional<QSqlError> DeleteMarks(const QSqlDatabase& db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("DELETE FROM marks")))
        return query.lastError();
    return std::nullopt;
}

} // namespace history
