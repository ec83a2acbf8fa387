#include "HistorySchema.h"

#include "history/KeptRows.h"
#include "history/WriteTransaction.h"

#include <QSqlError>
#include <QSqlQuery>

#include <initializer_list>
#include <iterator>
#include <optional>
#include <utility>

namespace history {
namespace {

using Statements = std::initializer_list<const char*>;

// The tables as the first format made them. Shops are kept once however many searches list them; a search lists
// them in its order, each with its credit then.
const Statements FirstFormat = {
    "CREATE TABLE searches (id INTEGER PRIMARY KEY, ran INTEGER NOT NULL, keyword TEXT NOT NULL, "
    "lowest INTEGER NOT NULL, highest INTEGER NOT NULL, mall INTEGER NOT NULL, host TEXT NOT NULL, "
    "total INTEGER NOT NULL, pages INTEGER NOT NULL, shops INTEGER NOT NULL)",
    "CREATE TABLE shops (id INTEGER PRIMARY KEY, title TEXT NOT NULL, link TEXT NOT NULL, kind TEXT NOT NULL, "
    "UNIQUE (link, title, kind))",
    "CREATE TABLE listed (search INTEGER NOT NULL, position INTEGER NOT NULL, shop INTEGER NOT NULL, "
    "credit INTEGER NOT NULL, PRIMARY KEY (search, position)) WITHOUT ROWID",
    "CREATE INDEX listed_shop ON listed (shop)",
};

// What a step changes: statements, and where SQL alone cannot move what is kept, the program's own moving between
// them; nullopt from it for done.
struct Step
{
    Statements statements;
    std::optional<QSqlError> (*move)(const QSqlDatabase& db) = nullptr;
    Statements after{};
};

std::optional<QSqlError> errorOf(const QSqlQuery& query)
{
    return query.lastError().type() == QSqlError::NoError ? std::nullopt : std::optional(query.lastError());
}

std::optional<qint64> figureOf(const QVariant& value)
{
    return value.isNull() ? std::nullopt : std::optional(value.toLongLong());
}

// Each search's shops, a row each, become one row of the search: their ids and what each listed beside them.
std::optional<QSqlError> listingsFromRows(const QSqlDatabase& db)
{
    QSqlQuery rows(db);
    rows.setForwardOnly(true);
    QSqlQuery written(db);
    if (!rows.exec(QStringLiteral("SELECT search, shop, credit, nick, commission, promotions, items FROM listed "
                                  "ORDER BY search, position")))
        return rows.lastError();
    if (!written.prepare(QStringLiteral("INSERT INTO listings (search, first, shop_ids, listed) VALUES (?, 0, ?, ?)")))
        return written.lastError();
    qint64 search = 0;
    QList<qint64> ids;
    QList<KeptShop> listed;
    const auto write = [&] {
        if (ids.isEmpty())
            return true;
        written.addBindValue(search);
        written.addBindValue(ShopIdsBlob(std::exchange(ids, {})));
        written.addBindValue(ListedBlob(std::exchange(listed, {})));
        return written.exec();
    };
    while (rows.next()) {
        if (rows.value(0).toLongLong() != search && !write())
            return written.lastError();
        search = rows.value(0).toLongLong();
        ids.append(rows.value(1).toLongLong());
        listed.append({{},
                       {},
                       rows.value(2).toInt(),
                       {},
                       rows.value(3).toString(),
                       figureOf(rows.value(4)),
                       figureOf(rows.value(5)),
                       figureOf(rows.value(6))});
    }
    if (auto error = errorOf(rows))
        return error;
    return write() ? std::nullopt : errorOf(written);
}

// Each step brings a file of the format before it to the next; step N makes format N + 2.
const Step UpgradeSteps[] = {
    // 2: the searches the window ran by itself as its page loaded are marked.
    {{"ALTER TABLE searches ADD COLUMN startup INTEGER NOT NULL DEFAULT 0"}},
    // 3: what a search asked of the shops' figures, and the figures each shop had then.
    {{"ALTER TABLE searches ADD COLUMN details INTEGER NOT NULL DEFAULT 0",
      "ALTER TABLE searches ADD COLUMN commission_from INTEGER",
      "ALTER TABLE searches ADD COLUMN commission_to INTEGER",
      "ALTER TABLE searches ADD COLUMN promotions_from INTEGER",
      "ALTER TABLE searches ADD COLUMN promotions_to INTEGER", "ALTER TABLE searches ADD COLUMN items_from INTEGER",
      "ALTER TABLE searches ADD COLUMN items_to INTEGER",
      "ALTER TABLE searches ADD COLUMN sort TEXT NOT NULL DEFAULT ''",
      "ALTER TABLE searches ADD COLUMN ascending INTEGER NOT NULL DEFAULT 0",
      "ALTER TABLE listed ADD COLUMN nick TEXT NOT NULL DEFAULT ''", "ALTER TABLE listed ADD COLUMN commission INTEGER",
      "ALTER TABLE listed ADD COLUMN promotions INTEGER", "ALTER TABLE listed ADD COLUMN items INTEGER"}},
    // 4: marks and notes, by the shop (its identity as the page makes it) rather than by a search: forgetting
    // searches leaves them.
    {{"CREATE TABLE marks (shop TEXT PRIMARY KEY, title TEXT NOT NULL, link TEXT NOT NULL, mark TEXT NOT NULL, "
      "note TEXT NOT NULL, changed INTEGER NOT NULL) WITHOUT ROWID"}},
    // 5: a search's list (or each page added to it), one row rather than a row a shop: `first` is the position of
    // its first shop, `shop_ids` their ids in `shops` (eight bytes each, little-endian), `listed` what each listed.
    {{"CREATE TABLE listings (search INTEGER NOT NULL, first INTEGER NOT NULL, shop_ids BLOB NOT NULL, "
      "listed BLOB NOT NULL, PRIMARY KEY (search, first))"},
     &listingsFromRows,
     {"DROP TABLE listed"}},
};

constexpr int LatestVersion = 1 + int(std::size(UpgradeSteps));

SchemaState failure(const QSqlError& error)
{
    return {SchemaState::Kind::Failed, 0, error};
}

// The file's format as it stands, and how many tables it has, read in one statement so that both come from one
// moment of the file; 0 for a new, empty file; nullopt (with the error) where it cannot be read.
std::optional<int> versionOf(QSqlQuery& query, int& tables)
{
    if (!query.exec(QStringLiteral("SELECT (SELECT user_version FROM pragma_user_version), "
                                   "(SELECT count(*) FROM sqlite_master)")) ||
        !query.next())
        return std::nullopt;
    const int version = query.value(0).toInt();
    tables = query.value(1).toInt();
    query.finish();
    return version;
}

// A file that is no history of ours, or one of a later format: it is left as it is.
std::optional<SchemaState> refusal(int version, int tables)
{
    if (version < 0 || (version == 0 && tables > 0))
        return SchemaState{SchemaState::Kind::NotOurs, 0, {}};
    if (version > LatestVersion)
        return SchemaState{SchemaState::Kind::LaterFormat, version, {}};
    return std::nullopt;
}

std::optional<QSqlError> run(QSqlQuery& query, Statements statements)
{
    for (const char* statement : statements) {
        if (!query.exec(QString::fromLatin1(statement)))
            return query.lastError();
    }
    query.finish();
    return std::nullopt;
}

std::optional<QSqlError> run(const QSqlDatabase& db, QSqlQuery& query, const Step& step, int version)
{
    if (auto error = run(query, step.statements))
        return error;
    if (auto error = step.move ? step.move(db) : std::nullopt)
        return error;
    if (auto error = run(query, step.after))
        return error;
    return query.exec(QStringLiteral("PRAGMA user_version = %1").arg(version)) ? std::nullopt : errorOf(query);
}

} // namespace

int SchemaVersion()
{
    return LatestVersion;
}

SchemaState PrepareSchema(QSqlDatabase& db)
{
    QSqlQuery query(db);
    // A file that is not ours, or of a later format, is looked at only: nothing is written to it.
    int tables = 0;
    const std::optional<int> found = versionOf(query, tables);
    if (!found)
        return failure(query.lastError());
    if (const auto refused = refusal(*found, tables))
        return *refused;
    // Pages freed by searches gone are given back to the disk: only a new file takes this, before its first table
    // (asked of any other, it would wait for another program's write for nothing).
    if (tables == 0 && !query.exec(QStringLiteral("PRAGMA auto_vacuum = INCREMENTAL")))
        return failure(query.lastError());
    // The content of rows deleted is overwritten.
    for (const char* pragma :
         {"PRAGMA journal_mode = WAL", "PRAGMA secure_delete = ON", "PRAGMA synchronous = NORMAL"}) {
        if (!query.exec(QString::fromLatin1(pragma)))
            return failure(query.lastError());
    }
    query.finish();
    // A file of this format is whole: its tables and its version are written in one transaction. Only one to be made
    // or brought forward takes the write lock, and looks again once it holds it.
    if (*found == LatestVersion)
        return {SchemaState::Kind::Ready, *found, {}};
    for (;;) {
        WriteTransaction step(db);
        if (!step.begun())
            return failure(step.error());
        const std::optional<int> version = versionOf(query, tables);
        if (!version)
            return failure(query.lastError());
        if (const auto refused = refusal(*version, tables))
            return *refused;
        if (*version == LatestVersion)
            return {SchemaState::Kind::Ready, *version, {}};
        const Step first{FirstFormat};
        if (const auto error = run(db, query, *version == 0 ? first : UpgradeSteps[*version - 1], *version + 1))
            return failure(*error);
        query.finish();
        if (!step.commit())
            return failure(step.error());
    }
}

} // namespace history
