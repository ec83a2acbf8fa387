#include "SearchHistory.h"

#include "history/HistorySchema.h"
#include "history/KeptRows.h"
#include "history/ShopMarks.h"
#include "history/SqliteStatement.h"
#include "history/WriteTransaction.h"
#include "settings/FileTrust.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <limits>

namespace history {
namespace {

using Kind = HistoryTrouble::Kind;

constexpr QFile::Permissions OwnerOnly = QFile::ReadOwner | QFile::WriteOwner;
// How often a write that finds another program's lock looks again.
constexpr int BusyStepMs = 10;

// SQLite's codes for a file that is no database, or a damaged one.
bool unreadable(int code)
{
    return (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB;
}

// The nearest folder on the way to `folder` that is there.
QString existingFolder(const QString& folder)
{
    QDir up(folder);
    while (!up.exists() && !up.isRoot())
        up.setPath(QFileInfo(up.absolutePath()).path());
    return up.absolutePath();
}

// Each missing folder on the way is made the owner's only; the folders that were there are left as they are.
bool makeFolders(const QDir& folder)
{
    QStringList missing;
    for (QDir up = folder; !up.exists(); up = QFileInfo(up.absolutePath()).dir())
        missing.prepend(up.absolutePath());
    // Another program may make one at the same moment.
    for (const QString& path : missing) {
        if (!QDir().mkdir(path, QFile::ExeOwner | OwnerOnly) && !QFileInfo(path).isDir())
            return false;
    }
    return true;
}

void bind(QSqlQuery& query, std::initializer_list<QVariant> values)
{
    for (const QVariant& value : values)
        query.addBindValue(value);
}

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

std::optional<HistoryTrouble> SearchHistory::trouble()
{
    std::optional<HistoryTrouble> found = std::exchange(m_trouble, std::nullopt);
    if (!found || found == m_told)
        return std::nullopt;
    m_told = found;
    return found;
}

// A file set aside makes room for a new one at once.
bool SearchHistory::ready()
{
    if (QSqlDatabase::database(m_connection, false).isOpen())
        return true;
    if (openFile() || (m_trouble && m_trouble->kind == Kind::SetAside && openFile())) {
        m_told.reset(); // a trouble after this one is told again
        return true;
    }
    return false;
}

// Nothing is made or written before the file and the folders on its way are known to be the user's own.
std::optional<HistoryTrouble> SearchHistory::refusal() const
{
    const QFileInfo file(m_path);
    if (file.isSymLink())
        return HistoryTrouble{Kind::IsLink, m_path, {}, 0};
    const QString judged = file.exists() ? m_path : existingFolder(file.absolutePath());
    const QString changeable = settings::ChangeableByOthers(judged, QDir::rootPath());
    if (!changeable.isEmpty())
        return HistoryTrouble{Kind::NotOurs, changeable, {}, 0};
    return std::nullopt;
}

bool SearchHistory::openFile()
{
    if (const std::optional<HistoryTrouble> refused = refusal()) {
        m_trouble = refused;
        return false;
    }
    const QFileInfo file(m_path);
    QFile created(m_path);
    // Another program may make the file at the same moment; either way it is there.
    if (!makeFolders(file.absoluteDir()) ||
        (!file.exists() && !created.open(QIODevice::WriteOnly | QIODevice::NewOnly, OwnerOnly) &&
         !QFileInfo::exists(m_path))) {
        trouble(Kind::CannotWrite);
        return false;
    }
    created.close();
    QSqlDatabase db = QSqlDatabase::contains(m_connection)
                          ? QSqlDatabase::database(m_connection, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    if (m_interruption->interrupted())
        return false;
    if (!db.open())
        return failed(db.lastError());
    watchLocks(db);
    if (prepare(db) && boundTheJournal(db))
        return true;
    m_interruption->attach(nullptr);
    m_handle = nullptr;
    db.close();
    return false;
}

bool SearchHistory::prepare(QSqlDatabase& db)
{
    const SchemaState state = PrepareSchema(db);
    switch (state.kind) {
    case SchemaState::Kind::Ready:
        return true;
    case SchemaState::Kind::NotOurs:
        setAside();
        return false;
    case SchemaState::Kind::LaterFormat:
        m_trouble = HistoryTrouble{Kind::LaterFormat, m_path, {}, state.version};
        return false;
    case SchemaState::Kind::Failed:
        return failed(state.error);
    }
    return false;
}

// The journal is written back into the file, and cut, before it holds a quarter of the history's bound.
bool SearchHistory::boundTheJournal(QSqlDatabase& db)
{
    const qint64 bytes = std::clamp<qint64>(m_bounds.bytes / 4, 64 * 1024, 4 * 1024 * 1024);
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA page_size")) || !query.next())
        return failed(query);
    const qint64 pages = bytes / std::max<qint64>(512, query.value(0).toLongLong());
    query.finish();
    if (!query.exec(QStringLiteral("PRAGMA wal_autocheckpoint = %1").arg(pages)) ||
        !query.exec(QStringLiteral("PRAGMA journal_size_limit = %1").arg(bytes)))
        return failed(query);
    return true;
}

// Another program writing is waited for a while rather than failed at once, unless the history is interrupted.
void SearchHistory::watchLocks(QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return;
    m_handle = *static_cast<sqlite3* const*>(handle.constData());
    sqlite3_busy_handler(
        m_handle,
        [](void* self, int tries) {
            const auto* history = static_cast<const SearchHistory*>(self);
            if (history->m_interruption->interrupted() ||
                qint64(tries) * BusyStepMs >= history->m_bounds.busyWait.count())
                return 0;
            QThread::msleep(BusyStepMs);
            return 1;
        },
        this);
    m_interruption->attach(m_handle);
}

// The damaged file goes aside with the time in its name, its journal files with it.
void SearchHistory::setAside()
{
    m_interruption->attach(nullptr);
    m_handle = nullptr;
    QSqlDatabase::database(m_connection, false).close();
    const QString aside =
        m_path + QStringLiteral(".broken-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::rename(m_path + suffix, aside + suffix);
    m_trouble = HistoryTrouble{Kind::SetAside, m_path, aside, 0};
}

void SearchHistory::trouble(Kind kind, const QString& path)
{
    m_trouble = HistoryTrouble{kind, path.isEmpty() ? m_path : path, {}, 0};
}

// Says why a statement failed; false, for a caller to return.
bool SearchHistory::failed(const QSqlError& error, Kind kind)
{
    return failed(error.nativeErrorCode().toInt(), kind);
}

bool SearchHistory::failed(int code, Kind kind)
{
    if (unreadable(code))
        setAside();
    else
        trouble(kind);
    return false;
}

bool SearchHistory::failed(const QSqlQuery& query, Kind kind)
{
    return failed(query.lastError(), kind);
}

// A value read back that this program could never have written: the file is damaged, whoever changed it.
bool SearchHistory::damaged()
{
    setAside();
    return false;
}

// Each shop is kept once: one kept before is found by its link, name and kind, a new one added; the part of the list
// is one row of their ids and what each listed. On SQLite's own connection, inside the caller's transaction: 4,000
// shops in a few milliseconds. SQLITE_OK, or the error's code once the statements are gone (a file set aside for it
// is closed with nothing left open on it).
int SearchHistory::insertShops(qint64 id, int from, const QList<KeptShop>& shops)
{
    if (shops.isEmpty())
        return SQLITE_OK;
    SqliteStatement found(m_handle, "SELECT id FROM shops WHERE link = ?1 AND title = ?2 AND kind = ?3");
    SqliteStatement added(m_handle, "INSERT INTO shops (link, title, kind) VALUES (?1, ?2, ?3)");
    SqliteStatement listing(m_handle, "INSERT INTO listings (search, first, shop_ids, listed) VALUES (?1, ?2, ?3, ?4)");
    for (const SqliteStatement* statement : {&found, &added, &listing}) {
        if (statement->prepared() != SQLITE_OK)
            return statement->prepared();
    }
    QList<qint64> ids;
    ids.reserve(shops.size());
    for (const KeptShop& kept : shops) {
        const QByteArray fields[] = {kept.link.toUtf8(), kept.title.toUtf8(), kept.kind.toUtf8()};
        for (int field = 0; field < 3; ++field)
            found.bind(field + 1, fields[field]);
        const int code = found.step();
        const qint64 shop = code == SQLITE_ROW ? found.column(0) : 0;
        found.reset();
        if (code == SQLITE_ROW) {
            ids.append(shop);
            continue;
        }
        if (code != SQLITE_DONE)
            return code;
        // Only a shop not kept before is bound again: most of a search's shops were listed by the one before it.
        for (int field = 0; field < 3; ++field)
            added.bind(field + 1, fields[field]);
        if (const int add = added.step(); add != SQLITE_DONE)
            return add;
        ids.append(sqlite3_last_insert_rowid(m_handle));
        added.reset();
    }
    const QByteArray shopIds = ShopIdsBlob(ids);
    const QByteArray listed = ListedBlob(shops);
    listing.bind(1, id);
    listing.bind(2, qint64(from));
    listing.bindBlob(3, shopIds);
    listing.bindBlob(4, listed);
    const int code = listing.step();
    return code == SQLITE_DONE ? SQLITE_OK : code;
}

std::optional<qint64> SearchHistory::keep(const KeptSearch& search)
{
    if (!ready())
        return std::nullopt;
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    std::optional<qint64> id;
    {
        WriteTransaction write(db);
        if (!write.begun()) {
            failed(write.error());
            return std::nullopt;
        }
        QSqlQuery query(db);
        if (!query.prepare(QStringLiteral("INSERT INTO searches (ran, keyword, lowest, highest, mall, host, total, "
                                          "pages, shops, startup, details, commission_from, commission_to, "
                                          "promotions_from, promotions_to, items_from, items_to, sort, ascending) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))) {
            failed(query);
            return std::nullopt;
        }
        const SearchInputs& inputs = search.inputs;
        bind(query, {search.ran.toMSecsSinceEpoch(), BoundText(inputs.keyword), inputs.lowest, inputs.highest,
                     int(inputs.mallOnly), BoundText(inputs.host), search.total, search.pages, search.shops.size(),
                     int(search.startup), int(inputs.details), FigureValue(inputs.commission.from),
                     FigureValue(inputs.commission.to), FigureValue(inputs.promotions.from),
                     FigureValue(inputs.promotions.to), FigureValue(inputs.items.from), FigureValue(inputs.items.to),
                     search::FigureOrderWord(inputs.order), int(inputs.ascending)});
        if (!query.exec()) {
            failed(query);
            return std::nullopt;
        }
        id = query.lastInsertId().toLongLong();
        query.finish();
        m_pruned = false;
        if (const int code = insertShops(*id, 0, search.shops); code != SQLITE_OK) {
            failed(code);
            return std::nullopt;
        }
        if (!keepWithinBounds(*id))
            return std::nullopt;
        if (!write.commit()) {
            failed(write.error());
            return std::nullopt;
        }
    }
    afterPruning();
    return id;
}

bool SearchHistory::append(qint64 id, const QList<KeptShop>& shops, qint64 total, int pages)
{
    if (!ready())
        return false;
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    {
        WriteTransaction write(db);
        if (!write.begun())
            return failed(write.error());
        QSqlQuery query(db);
        query.prepare(QStringLiteral("SELECT shops FROM searches WHERE id = ?"));
        query.addBindValue(id);
        if (!query.exec())
            return failed(query);
        if (!query.next())
            return false; // forgotten meanwhile
        const std::optional<int> from = query.value(0).toLongLong() <= std::numeric_limits<int>::max() - shops.size()
                                            ? std::optional(query.value(0).toInt())
                                            : std::nullopt;
        query.finish();
        if (!from || *from < 0)
            return damaged();
        query.prepare(QStringLiteral("UPDATE searches SET total = ?, pages = ?, shops = ? WHERE id = ?"));
        bind(query, {total, pages, *from + shops.size(), id});
        m_pruned = false;
        if (const int code = insertShops(id, *from, shops); code != SQLITE_OK)
            return failed(code);
        if (!query.exec())
            return failed(query);
        query.finish();
        if (!keepWithinBounds(id))
            return false;
        if (!write.commit())
            return failed(write.error());
    }
    afterPruning();
    return true;
}

QList<SearchSummary> SearchHistory::recent(int limit)
{
    QList<SearchSummary> found;
    if (!ready())
        return found;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    query.prepare(SearchColumns + QStringLiteral("ORDER BY id DESC LIMIT ?"));
    query.addBindValue(limit);
    if (!query.exec()) {
        failed(query, Kind::CannotRead);
        return {};
    }
    while (query.next()) {
        const std::optional<SearchSummary> summary = KeptSummary(query);
        if (!summary) {
            query.finish();
            damaged();
            return {};
        }
        found.append(*summary);
    }
    return found;
}

std::optional<KeptSearch> SearchHistory::load(qint64 id)
{
    if (!ready())
        return std::nullopt;
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(SearchColumns + QStringLiteral("WHERE id = ?"));
    query.addBindValue(id);
    if (!query.exec()) {
        failed(query, Kind::CannotRead);
        return std::nullopt;
    }
    if (!query.next())
        return std::nullopt;
    const std::optional<SearchSummary> summary = KeptSummary(query);
    query.finish();
    if (!summary) {
        damaged();
        return std::nullopt;
    }
    KeptSearch search{summary->inputs, summary->ran, summary->total, summary->pages, {}, summary->startup};
    if (const int code = readListings(id, summary->shopCount, search.shops); code != SQLITE_OK) {
        failed(code, Kind::CannotRead);
        return std::nullopt;
    }
    return search;
}

// The parts of a search's list in their order, each shop found by its id: SQLITE_OK, or the error's code. Parts that
// are not what this program writes (that leave a gap or overlap, more or fewer shops than the search counts, a shop
// not there) are damage, SQLITE_CORRUPT.
int SearchHistory::readListings(qint64 id, int count, QList<KeptShop>& shops)
{
    SqliteStatement parts(m_handle, "SELECT first, shop_ids, listed FROM listings WHERE search = ?1 ORDER BY first");
    SqliteStatement shop(m_handle, "SELECT title, link, kind FROM shops WHERE id = ?1");
    for (const SqliteStatement* statement : {&parts, &shop}) {
        if (statement->prepared() != SQLITE_OK)
            return statement->prepared();
    }
    shops.reserve(std::min(count, ShopsReservedAhead));
    parts.bind(1, id);
    int code = SQLITE_OK;
    while ((code = parts.step()) == SQLITE_ROW) {
        const std::optional<QList<qint64>> ids = ReadShopIds(parts.blob(1));
        std::optional<QList<KeptShop>> listed = ReadListed(parts.blob(2));
        if (parts.column(0) != shops.size() || !ids || !listed || ids->size() != listed->size() ||
            ids->size() > count - shops.size())
            return SQLITE_CORRUPT;
        for (qsizetype i = 0; i < ids->size(); ++i) {
            shop.bind(1, ids->at(i));
            if (const int found = shop.step(); found != SQLITE_ROW)
                return found == SQLITE_DONE ? SQLITE_CORRUPT : found;
            KeptShop& kept = (*listed)[i];
            kept.title = shop.text(0);
            kept.link = shop.text(1);
            kept.kind = shop.text(2);
            shop.reset();
        }
        shops.append(std::move(*listed));
    }
    if (code != SQLITE_DONE)
        return code;
    return shops.size() == count ? SQLITE_OK : SQLITE_CORRUPT;
}

std::optional<SearchSummary> SearchHistory::lastMatching(const SearchInputs& inputs, std::optional<qint64> before,
                                                         int pagesRead)
{
    if (!ready())
        return std::nullopt;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    // The same search asks the same of the figures too; an end not set is NULL, which IS matches.
    query.prepare(SearchColumns + QStringLiteral("WHERE keyword = ? AND lowest = ? AND highest = ? AND mall = ? AND "
                                                 "host = ? AND details = ? AND commission_from IS ? AND "
                                                 "commission_to IS ? AND promotions_from IS ? AND promotions_to IS ? "
                                                 "AND items_from IS ? AND items_to IS ? AND sort = ? AND ascending = ? "
                                                 "AND id < ? AND (pages >= ? OR shops >= total) "
                                                 "ORDER BY id DESC LIMIT 1"));
    bind(query, {BoundText(inputs.keyword), inputs.lowest, inputs.highest, int(inputs.mallOnly), BoundText(inputs.host),
                 int(inputs.details), FigureValue(inputs.commission.from), FigureValue(inputs.commission.to),
                 FigureValue(inputs.promotions.from), FigureValue(inputs.promotions.to), FigureValue(inputs.items.from),
                 FigureValue(inputs.items.to), search::FigureOrderWord(inputs.order), int(inputs.ascending),
                 before.value_or(std::numeric_limits<qint64>::max()), pagesRead});
    if (!query.exec()) {
        failed(query, Kind::CannotRead);
        return std::nullopt;
    }
    if (!query.next())
        return std::nullopt;
    std::optional<SearchSummary> summary = KeptSummary(query);
    query.finish();
    if (!summary)
        damaged();
    return summary;
}

bool SearchHistory::remove(qint64 id)
{
    if (!ready())
        return false;
    {
        WriteTransaction write(QSqlDatabase::database(m_connection, false));
        if (!write.begun())
            return failed(write.error());
        if (!dropSearch(id))
            return false;
        if (!write.commit())
            return failed(write.error());
    }
    return giveBackFreePages() && emptyTheJournal();
}

bool SearchHistory::forgetAll(bool withMarks)
{
    if (!ready())
        return false;
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    {
        WriteTransaction write(db);
        if (!write.begun())
            return failed(write.error());
        QSqlQuery query(db);
        for (const QString& table : {QStringLiteral("listings"), QStringLiteral("searches"), QStringLiteral("shops")}) {
            if (!query.exec(QStringLiteral("DELETE FROM ") + table))
                return failed(query);
        }
        if (const std::optional<QSqlError> error = withMarks ? DeleteMarks(db) : std::nullopt)
            return failed(*error);
        if (!write.commit())
            return failed(write.error());
    }
    // Nothing of what was forgotten stays in the file's free pages, nor in its journal.
    QSqlQuery vacuum(db);
    if (!vacuum.exec(QStringLiteral("VACUUM")))
        return failed(vacuum);
    vacuum.finish();
    return emptyTheJournal();
}

std::optional<QList<ShopMark>> SearchHistory::marks()
{
    if (!ready())
        return std::nullopt;
    QList<ShopMark> found;
    if (const std::optional<QSqlError> error = ReadMarks(QSqlDatabase::database(m_connection, false), found)) {
        failed(*error, Kind::CannotRead);
        return std::nullopt;
    }
    return found;
}

bool SearchHistory::mark(const QList<ShopMark>& marks)
{
    if (!std::ranges::all_of(marks, [](const ShopMark& mark) { return NoteFits(mark.note); }) || !ready())
        return false;
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    WriteTransaction write(db);
    if (!write.begun())
        return failed(write.error());
    if (const std::optional<QSqlError> error = WriteMarks(db, marks))
        return failed(*error);
    return write.commit() || failed(write.error());
}

// A search goes with the shops that no other search lists; inside the caller's transaction.
bool SearchHistory::dropSearch(qint64 id)
{
    const int code = dropListed(id);
    return code == SQLITE_OK || failed(code);
}

// The other searches' lists are read through for the shops they hold: a few milliseconds for 200 searches of 4,000
// shops, and nothing to write for each shop kept. SQLITE_OK, or the error's code (SQLITE_CORRUPT for ids that are
// not what this program writes).
int SearchHistory::dropListed(qint64 id)
{
    SqliteStatement own(m_handle, "SELECT shop_ids FROM listings WHERE search = ?1");
    SqliteStatement others(m_handle, "SELECT shop_ids FROM listings WHERE search <> ?1");
    SqliteStatement listings(m_handle, "DELETE FROM listings WHERE search = ?1");
    SqliteStatement search(m_handle, "DELETE FROM searches WHERE id = ?1");
    SqliteStatement gone(m_handle, "DELETE FROM shops WHERE id = ?1");
    for (SqliteStatement* statement : {&own, &others, &listings, &search}) {
        if (statement->prepared() != SQLITE_OK)
            return statement->prepared();
        statement->bind(1, id);
    }
    if (gone.prepared() != SQLITE_OK)
        return gone.prepared();
    QSet<qint64> unlisted;
    const auto readIds = [](SqliteStatement& lists, const std::function<void(qint64)>& each) {
        int code = SQLITE_OK;
        while ((code = lists.step()) == SQLITE_ROW) {
            const std::optional<QList<qint64>> ids = ReadShopIds(lists.blob(0));
            if (!ids)
                return SQLITE_CORRUPT;
            std::ranges::for_each(*ids, each);
        }
        return code == SQLITE_DONE ? SQLITE_OK : code;
    };
    if (const int code = readIds(own, [&](qint64 shop) { unlisted.insert(shop); }); code != SQLITE_OK)
        return code;
    if (const int code = readIds(others, [&](qint64 shop) { unlisted.remove(shop); }); code != SQLITE_OK)
        return code;
    for (SqliteStatement* statement : {&listings, &search}) {
        if (const int code = statement->step(); code != SQLITE_DONE)
            return code;
    }
    for (const qint64 shop : unlisted) {
        gone.bind(1, shop);
        if (const int code = gone.step(); code != SQLITE_DONE)
            return code;
        gone.reset();
    }
    return SQLITE_OK;
}

// The pages freed by searches gone go back to the disk in one statement, run to its end (as Qt would not: it runs
// a statement without columns once, and this one gives back a page each time).
bool SearchHistory::giveBackFreePages()
{
    if (!m_handle)
        return false;
    const int code = sqlite3_exec(m_handle, "PRAGMA incremental_vacuum", nullptr, nullptr, nullptr);
    return code == SQLITE_OK || failed(code);
}

// The journal is written back into the file and cut to nothing: what was forgotten is no longer in it, and it
// does not grow past its bound. A reader of another program's may keep it from being cut for now.
bool SearchHistory::emptyTheJournal()
{
    return m_handle &&
           sqlite3_wal_checkpoint_v2(m_handle, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) != SQLITE_ERROR;
}

// Inside the caller's write transaction: the oldest searches go while there are too many, or while what the file
// holds is over its bytes; the newest always stays. Freed pages go back after the commit, and the journal is cut.
bool SearchHistory::keepWithinBounds(qint64 newest)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    std::optional<QSqlError> error;
    const auto scalar = [&](const QString& statement) -> qint64 {
        if (query.exec(statement) && query.next()) {
            const qint64 value = query.value(0).toLongLong();
            query.finish();
            return value;
        }
        error = query.lastError();
        return -1;
    };
    const auto tooMuch = [&] {
        const qint64 pages =
            scalar(QStringLiteral("PRAGMA page_count")) - scalar(QStringLiteral("PRAGMA freelist_count"));
        return scalar(QStringLiteral("SELECT count(*) FROM searches")) > m_bounds.searches ||
               pages * scalar(QStringLiteral("PRAGMA page_size")) > m_bounds.bytes;
    };
    bool dropped = false;
    while (!error && tooMuch()) {
        const qint64 oldest = scalar(QStringLiteral("SELECT min(id) FROM searches"));
        if (error || oldest < 0 || oldest == newest)
            break;
        if (!dropSearch(oldest))
            return false;
        dropped = true;
    }
    if (error)
        return failed(*error);
    m_pruned = m_pruned || dropped;
    return true;
}

void SearchHistory::afterPruning()
{
    if (std::exchange(m_pruned, false) && giveBackFreePages())
        emptyTheJournal();
}

} // namespace history
