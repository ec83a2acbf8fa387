#include "SearchHistory.h"

#include "settings/FileTrust.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

#include <QSqlDriver>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <limits>

namespace history {
namespace {

constexpr QFile::Permissions OwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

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

// Each step brings a file of the format before it to the next, in place; a new file is made in the first format
// and brought forward by every step.
const Statements UpgradeSteps[] = {
    // 2: the searches the window ran by itself as its page loaded are marked.
    {"ALTER TABLE searches ADD COLUMN startup INTEGER NOT NULL DEFAULT 0"},
};

const int SchemaVersion = 1 + int(std::size(UpgradeSteps));

const QString SearchColumns =
    QStringLiteral("SELECT id, ran, keyword, lowest, highest, mall, host, total, pages, shops, startup FROM searches ");

// SQLite's codes for a file that is no database, or a damaged one.
bool unreadable(const QSqlError& error)
{
    const int code = error.nativeErrorCode().toInt() & 0xff;
    return code == 11 || code == 26;
}

// Each missing folder on the way is made the owner's only, and so is the program's own.
bool makeFolders(const QDir& folder)
{
    QStringList missing;
    for (QDir up = folder; !up.exists(); up = QFileInfo(up.absolutePath()).dir())
        missing.prepend(up.absolutePath());
    for (const QString& path : missing) {
        if (!QDir().mkdir(path, QFile::ExeOwner | OwnerOnly))
            return false;
    }
    return true;
}

// A text as bound: SQLite takes a null QString for NULL, and a missing field or keyword is an empty text.
QString text(const QString& value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

SearchSummary summaryOf(const QSqlQuery& row)
{
    SearchSummary summary;
    summary.id = row.value(0).toLongLong();
    summary.ran = QDateTime::fromMSecsSinceEpoch(row.value(1).toLongLong());
    summary.inputs = {row.value(2).toString(), row.value(3).toInt(), row.value(4).toInt(), row.value(5).toBool(),
                      row.value(6).toString()};
    summary.total = row.value(7).toLongLong();
    summary.pages = row.value(8).toInt();
    summary.shopCount = row.value(9).toInt();
    summary.startup = row.value(10).toBool();
    return summary;
}

// How often a write that finds another program's lock looks again.
constexpr int BusyStepMs = 10;

} // namespace

void HistoryInterruption::interrupt()
{
    m_interrupted = true;
    const std::lock_guard lock(m_lock);
    if (m_handle)
        sqlite3_interrupt(m_handle);
}

void HistoryInterruption::attach(sqlite3* handle)
{
    const std::lock_guard lock(m_lock);
    m_handle = handle;
    if (handle && m_interrupted)
        sqlite3_interrupt(handle);
}

QString SearchHistory::DefaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/quendrix/history.sqlite");
}

SearchHistory::SearchHistory(QString path, HistoryBounds bounds, std::shared_ptr<HistoryInterruption> interruption)
    : m_path(std::move(path))
    , m_bounds(bounds)
    , m_interruption(interruption ? std::move(interruption) : std::make_shared<HistoryInterruption>())
    , m_connection(QStringLiteral("history-%1").arg(reinterpret_cast<quintptr>(this)))
{
}

SearchHistory::~SearchHistory()
{
    m_interruption->attach(nullptr);
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

// A file set aside makes room for a new one at once.
bool SearchHistory::ready()
{
    if (QSqlDatabase::database(m_connection, false).isOpen() || openFile())
        return true;
    return m_trouble && m_trouble->kind == HistoryTrouble::Kind::SetAside && openFile();
}

bool SearchHistory::openFile()
{
    const QFileInfo file(m_path);
    if (!makeFolders(file.absoluteDir())) {
        m_trouble = HistoryTrouble{HistoryTrouble::Kind::CannotWrite, m_path, {}};
        return false;
    }
    const QString changeable =
        settings::ChangeableByOthers(file.exists() ? m_path : file.absolutePath(), QDir::rootPath());
    if (!changeable.isEmpty()) {
        m_trouble = HistoryTrouble{HistoryTrouble::Kind::NotOurs, changeable, {}};
        return false;
    }
    QFile::setPermissions(file.absolutePath(), QFile::ExeOwner | OwnerOnly);
    QFile created(m_path);
    if (!file.exists() && !created.open(QIODevice::WriteOnly | QIODevice::NewOnly, OwnerOnly)) {
        m_trouble = HistoryTrouble{HistoryTrouble::Kind::CannotWrite, m_path, {}};
        return false;
    }
    created.close();
    QSqlDatabase db = QSqlDatabase::contains(m_connection)
                          ? QSqlDatabase::database(m_connection, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    if (m_interruption->interrupted() || !db.open())
        return false;
    watchLocks(db);
    if (prepareSchema(db))
        return true;
    m_interruption->attach(nullptr);
    db.close();
    return false;
}

// Another program writing is waited for a while rather than failed at once, unless the history is interrupted.
void SearchHistory::watchLocks(QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return;
    sqlite3* const connection = *static_cast<sqlite3* const*>(handle.constData());
    sqlite3_busy_handler(
        connection,
        [](void* self, int tries) {
            const auto* history = static_cast<const SearchHistory*>(self);
            if (history->m_interruption->interrupted() ||
                qint64(tries) * BusyStepMs >= history->m_bounds.busyWait.count())
                return 0;
            QThread::msleep(BusyStepMs);
            return 1;
        },
        this);
    m_interruption->attach(connection);
}

// A new file gets the tables; one of ours of an earlier format is brought forward; anything else is set aside and a
// new one started.
bool SearchHistory::prepareSchema(QSqlDatabase& db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return failed(query);
    const int version = query.value(0).toInt();
    query.finish();
    bool fresh = version == 0;
    if (fresh) {
        if (!query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !query.next())
            return failed(query);
        fresh = query.value(0).toInt() == 0;
        query.finish();
    }
    if (!fresh && (version < 1 || version > SchemaVersion)) {
        setAside();
        return false;
    }
    // Pages freed by searches gone are given back to the disk (set before anything is written), and the journal is
    // cut back after each checkpoint.
    if (fresh && !query.exec(QStringLiteral("PRAGMA auto_vacuum = INCREMENTAL")))
        return failed(query);
    if (!query.exec(QStringLiteral("PRAGMA journal_mode = WAL")) ||
        !query.exec(QStringLiteral("PRAGMA synchronous = NORMAL")) ||
        !query.exec(QStringLiteral("PRAGMA journal_size_limit = 4194304")))
        return failed(query);
    query.finish();
    if (fresh && !runStep(db, FirstFormat, 1))
        return false;
    for (int from = std::max(version, 1); from < SchemaVersion; ++from) {
        if (!runStep(db, UpgradeSteps[from - 1], from + 1))
            return false;
    }
    return true;
}

// One step of the format in one transaction, the version it brings the file to with it.
bool SearchHistory::runStep(QSqlDatabase& db, Statements statements, int version)
{
    QSqlQuery query(db);
    db.transaction();
    for (const char* statement : statements) {
        if (!query.exec(QString::fromLatin1(statement))) {
            db.rollback();
            return failed(query);
        }
    }
    if (!query.exec(QStringLiteral("PRAGMA user_version = %1").arg(version))) {
        db.rollback();
        return failed(query);
    }
    return db.commit();
}

// The damaged file goes aside with the time in its name, its journal files with it.
void SearchHistory::setAside()
{
    QSqlDatabase::database(m_connection, false).close();
    const QString aside =
        m_path + QStringLiteral(".broken-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::rename(m_path + suffix, aside + suffix);
    m_trouble = HistoryTrouble{HistoryTrouble::Kind::SetAside, m_path, aside};
}

// Says why a statement failed; false, for a caller to return.
bool SearchHistory::failed(const QSqlQuery& query)
{
    if (unreadable(query.lastError()))
        setAside();
    else
        m_trouble = HistoryTrouble{HistoryTrouble::Kind::CannotWrite, m_path, {}};
    return false;
}

// Each shop is kept once: one kept before is found by its link, name and kind, a new one added.
bool SearchHistory::insertShops(qint64 id, int from, const QList<KeptShop>& shops)
{
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery found(db);
    QSqlQuery added(db);
    QSqlQuery listed(db);
    if (!found.prepare(QStringLiteral("SELECT id FROM shops WHERE link = ? AND title = ? AND kind = ?")))
        return failed(found);
    if (!added.prepare(QStringLiteral("INSERT INTO shops (link, title, kind) VALUES (?, ?, ?)")))
        return failed(added);
    if (!listed.prepare(QStringLiteral("INSERT INTO listed (search, position, shop, credit) VALUES (?, ?, ?, ?)")))
        return failed(listed);
    found.setForwardOnly(true);
    for (int i = 0; i < shops.size(); ++i) {
        const KeptShop& kept = shops.at(i);
        const QVariant fields[] = {text(kept.link), text(kept.title), text(kept.kind)};
        for (int field = 0; field < 3; ++field)
            found.bindValue(field, fields[field]);
        if (!found.exec())
            return failed(found);
        QVariant shop = found.next() ? found.value(0) : QVariant();
        found.finish();
        if (!shop.isValid()) {
            for (int field = 0; field < 3; ++field)
                added.bindValue(field, fields[field]);
            if (!added.exec())
                return failed(added);
            shop = added.lastInsertId();
        }
        const QVariant row[] = {id, from + i, shop, kept.credit};
        for (int column = 0; column < 4; ++column)
            listed.bindValue(column, row[column]);
        if (!listed.exec())
            return failed(listed);
    }
    return true;
}

std::optional<qint64> SearchHistory::keep(const KeptSearch& search)
{
    if (!ready())
        return std::nullopt;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    db.transaction();
    QSqlQuery query(db);
    query.prepare(QStringLiteral("INSERT INTO searches (ran, keyword, lowest, highest, mall, host, total, pages, "
                                 "shops, startup) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const SearchInputs& inputs = search.inputs;
    for (const QVariant& value :
         {QVariant(search.ran.toMSecsSinceEpoch()), QVariant(text(inputs.keyword)), QVariant(inputs.lowest),
          QVariant(inputs.highest), QVariant(inputs.mallOnly), QVariant(text(inputs.host)), QVariant(search.total),
          QVariant(search.pages), QVariant(search.shops.size()), QVariant(search.startup)})
        query.addBindValue(value);
    if (!query.exec()) {
        failed(query);
        db.rollback();
        return std::nullopt;
    }
    const qint64 id = query.lastInsertId().toLongLong();
    if (!insertShops(id, 0, search.shops) || !db.commit()) {
        db.rollback();
        return std::nullopt;
    }
    keepWithinBounds(id);
    return id;
}

bool SearchHistory::append(qint64 id, const QList<KeptShop>& shops, qint64 total, int pages)
{
    if (!ready())
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    db.transaction();
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT shops FROM searches WHERE id = ?"));
    query.addBindValue(id);
    if (!query.exec() || !query.next()) {
        if (query.lastError().isValid())
            failed(query);
        db.rollback();
        return false;
    }
    const int from = query.value(0).toInt();
    query.finish();
    query.prepare(QStringLiteral("UPDATE searches SET total = ?, pages = ?, shops = ? WHERE id = ?"));
    for (const QVariant& value : {QVariant(total), QVariant(pages), QVariant(from + shops.size()), QVariant(id)})
        query.addBindValue(value);
    if (!insertShops(id, from, shops) || !query.exec() || !db.commit()) {
        if (query.lastError().isValid())
            failed(query);
        db.rollback();
        return false;
    }
    keepWithinBounds(id);
    return true;
}

QList<SearchSummary> SearchHistory::recent(int limit)
{
    QList<SearchSummary> found;
    if (!ready())
        return found;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(SearchColumns + QStringLiteral("ORDER BY id DESC LIMIT ?"));
    query.addBindValue(limit);
    if (!query.exec())
        failed(query);
    while (query.next())
        found.append(summaryOf(query));
    return found;
}

std::optional<KeptSearch> SearchHistory::load(qint64 id)
{
    if (!ready())
        return std::nullopt;
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery query(db);
    query.prepare(SearchColumns + QStringLiteral("WHERE id = ?"));
    query.addBindValue(id);
    if (!query.exec() || !query.next()) {
        if (query.lastError().isValid())
            failed(query);
        return std::nullopt;
    }
    const SearchSummary summary = summaryOf(query);
    KeptSearch search{summary.inputs, summary.ran, summary.total, summary.pages, {}, summary.startup};
    search.shops.reserve(summary.shopCount);
    query.prepare(QStringLiteral("SELECT shops.title, shops.link, listed.credit, shops.kind FROM listed "
                                 "JOIN shops ON shops.id = listed.shop WHERE listed.search = ? "
                                 "ORDER BY listed.position"));
    query.setForwardOnly(true);
    query.addBindValue(id);
    if (!query.exec()) {
        failed(query);
        return std::nullopt;
    }
    while (query.next())
        search.shops.append(
            {query.value(0).toString(), query.value(1).toString(), query.value(2).toInt(), query.value(3).toString()});
    return search;
}

std::optional<SearchSummary> SearchHistory::lastMatching(const SearchInputs& inputs, std::optional<qint64> before,
                                                         int pagesRead)
{
    if (!ready())
        return std::nullopt;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(SearchColumns + QStringLiteral("WHERE keyword = ? AND lowest = ? AND highest = ? AND mall = ? AND "
                                                 "host = ? AND id < ? AND (pages >= ? OR shops >= total) "
                                                 "ORDER BY id DESC LIMIT 1"));
    for (const QVariant& value : {QVariant(text(inputs.keyword)), QVariant(inputs.lowest), QVariant(inputs.highest),
                                  QVariant(inputs.mallOnly), QVariant(text(inputs.host)),
                                  QVariant(before.value_or(std::numeric_limits<qint64>::max())), QVariant(pagesRead)})
        query.addBindValue(value);
    if (!query.exec()) {
        failed(query);
        return std::nullopt;
    }
    return query.next() ? std::optional(summaryOf(query)) : std::nullopt;
}

bool SearchHistory::remove(qint64 id)
{
    if (!ready())
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    db.transaction();
    if (!dropSearch(id)) {
        db.rollback();
        return false;
    }
    return db.commit() && giveBackFreePages();
}

bool SearchHistory::forgetAll()
{
    if (!ready())
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    db.transaction();
    QSqlQuery query(db);
    for (const QString& table : {QStringLiteral("listed"), QStringLiteral("searches"), QStringLiteral("shops")}) {
        if (!query.exec(QStringLiteral("DELETE FROM ") + table)) {
            failed(query);
            db.rollback();
            return false;
        }
    }
    if (!db.commit())
        return false;
    // Nothing of what was forgotten stays in the file's free pages.
    return query.exec(QStringLiteral("VACUUM")) || failed(query);
}

// A search goes with the shops that no other search lists; inside the caller's transaction.
bool SearchHistory::dropSearch(qint64 id)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    const QString statements[] = {
        QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS gone (id INTEGER PRIMARY KEY)"),
        QStringLiteral("DELETE FROM temp.gone"),
        QStringLiteral("INSERT OR IGNORE INTO temp.gone SELECT shop FROM listed WHERE search = %1").arg(id),
        QStringLiteral("DELETE FROM listed WHERE search = %1").arg(id),
        QStringLiteral("DELETE FROM searches WHERE id = %1").arg(id),
        QStringLiteral("DELETE FROM shops WHERE id IN (SELECT id FROM temp.gone) AND "
                       "NOT EXISTS (SELECT 1 FROM listed WHERE listed.shop = shops.id)"),
    };
    for (const QString& statement : statements) {
        if (!query.exec(statement))
            return failed(query);
    }
    return true;
}

// The statement gives back one page each time it runs, as Qt runs it: it runs until no page is free.
bool SearchHistory::giveBackFreePages()
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    const auto freePages = [&] {
        return query.exec(QStringLiteral("PRAGMA freelist_count")) && query.next() ? query.value(0).toLongLong() : 0;
    };
    for (qint64 free = freePages(); free > 0; free = std::min(free - 1, freePages())) {
        if (!query.exec(QStringLiteral("PRAGMA incremental_vacuum")))
            return failed(query);
    }
    return true;
}

// The oldest searches go while there are too many, or while the database holds more than its bound; the newest
// always stays.
void SearchHistory::keepWithinBounds(qint64 newest)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery query(db);
    const auto scalar = [&](const QString& statement) {
        return query.exec(statement) && query.next() ? query.value(0).toLongLong() : -1;
    };
    const auto dropOldest = [&] {
        const qint64 oldest = scalar(QStringLiteral("SELECT min(id) FROM searches"));
        return oldest >= 0 && oldest != newest && dropSearch(oldest);
    };
    const auto bytes = [&] {
        return scalar(QStringLiteral("PRAGMA page_count")) * scalar(QStringLiteral("PRAGMA page_size"));
    };
    bool dropped = false;
    db.transaction();
    while (scalar(QStringLiteral("SELECT count(*) FROM searches")) > m_bounds.searches && dropOldest())
        dropped = true;
    db.commit();
    if (dropped)
        giveBackFreePages();
    // The file itself, once its free pages are given back, stays within its bytes.
    while (bytes() > m_bounds.bytes) {
        db.transaction();
        dropped = dropOldest();
        db.commit();
        if (!dropped || !giveBackFreePages())
            break;
    }
}

} // namespace history
