#pragma once

#include "history/KeptSearch.h"
#include "history/ShopMark.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

class QSqlDatabase;
class QSqlError;
class QSqlQuery;
struct sqlite3;

namespace history {

// Why the history could not be used. A database that cannot be read as ours is set aside under a name of its own
// and a new one started; one that others can change (another account's, in a folder that others can change), one
// that is a link and one of a later format are left alone and unused.
struct HistoryTrouble
{
    enum class Kind { SetAside, NotOurs, IsLink, LaterFormat, CannotRead, CannotWrite };
    Kind kind = Kind::CannotWrite;
    QString path;       // the database, or what others can change
    QString setAsideAs; // where a damaged database now is
    int version = 0;    // a later format's

    bool operator==(const HistoryTrouble&) const = default;
};

// How much the history keeps at the most, and how long a write waits for another program's.
struct HistoryBounds
{
    int searches = 200;
    qint64 bytes = 64 * 1024 * 1024;
    std::chrono::milliseconds busyWait{5000};
};

// Ends a history's work from another thread: the statement under way and any wait for another program's lock stop
// at once, and every statement after fails. SQLite rolls a transaction that was cut back.
class HistoryInterruption
{
public:
    void interrupt();
    bool interrupted() const { return m_interrupted; }

private:
    friend class SearchHistory;
    void attach(sqlite3* handle);

    std::atomic_bool m_interrupted = false;
    std::mutex m_lock; // the handle is not closed while it is interrupted
    sqlite3* m_handle = nullptr;
};

// The searches kept on this machine, newest first: one SQLite database, written a search or a page at a time in
// one write transaction, in WAL mode so that several programs may use it at once. At most 200 searches and 64 MiB
// (HistoryBounds), its journal with it within half as much again; the oldest go first. What is forgotten is gone
// from the journal too. Use it on one thread; a failure never throws: the call says it did nothing, and trouble()
// says why, once for as long as the same trouble lasts. Each call tries the database again, so the history comes
// back once it can.
class SearchHistory
{
public:
    // $XDG_DATA_HOME/quendrix/history.sqlite, or ~/.local/share/quendrix/history.sqlite.
    static QString DefaultPath();

    explicit SearchHistory(QString path = DefaultPath(), HistoryBounds bounds = {},
                           std::shared_ptr<HistoryInterruption> interruption = {});
    ~SearchHistory();
    SearchHistory(const SearchHistory&) = delete;
    SearchHistory& operator=(const SearchHistory&) = delete;

    // Keeps a search; its id, or nullopt where it could not be kept.
    std::optional<qint64> keep(const KeptSearch& search);
    // Adds a later page's shops to a kept search, with what the service said last and the pages now read.
    bool append(qint64 id, const QList<KeptShop>& shops, qint64 total, int pages);
    // The newest `limit` searches, newest first.
    QList<SearchSummary> recent(int limit = HistoryBounds().searches);
    std::optional<KeptSearch> load(qint64 id);
    // The newest search with these inputs that was kept before search `before` (any, when none is given) and read at
    // least `pagesRead` pages, or every shop the service said it found.
    std::optional<SearchSummary> lastMatching(const SearchInputs& inputs, std::optional<qint64> before = std::nullopt,
                                              int pagesRead = 0);
    bool remove(qint64 id);
    // Every search goes; the marks of shops too, `withMarks`.
    bool forgetAll(bool withMarks = false);

    // The shops marked or noted, the newest first.
    std::optional<QList<ShopMark>> marks();
    // Sets each shop's mark and note; a shop with neither is no longer kept. Nothing is set where a note is too long.
    bool mark(const QList<ShopMark>& marks);

    // What went wrong since it was last asked, unless it was told already; nullopt when nothing did.
    std::optional<HistoryTrouble> trouble();
    QString path() const { return m_path; }

private:
    bool ready();
    bool openFile();
    std::optional<HistoryTrouble> refusal() const;
    bool prepare(QSqlDatabase& db);
    bool boundTheJournal(QSqlDatabase& db);
    void watchLocks(QSqlDatabase& db);
    void setAside();
    bool failed(const QSqlError& error, HistoryTrouble::Kind kind = HistoryTrouble::Kind::CannotWrite);
    bool failed(const QSqlQuery& query, HistoryTrouble::Kind kind = HistoryTrouble::Kind::CannotWrite);
    bool failed(int code, HistoryTrouble::Kind kind = HistoryTrouble::Kind::CannotWrite);
    bool damaged();
    void trouble(HistoryTrouble::Kind kind, const QString& path = {});
    int insertShops(qint64 id, int from, const QList<KeptShop>& shops);
    int readListings(qint64 id, int count, QList<KeptShop>& shops);
    bool keepWithinBounds(qint64 newest);
    bool dropSearch(qint64 id);
    int dropListed(qint64 id);
    bool giveBackFreePages();
    bool emptyTheJournal();
    void afterPruning();

    QString m_path;
    HistoryBounds m_bounds;
    std::shared_ptr<HistoryInterruption> m_interruption;
    QString m_connection;
    std::optional<HistoryTrouble> m_trouble;
    std::optional<HistoryTrouble> m_told; // the trouble last told, while it lasts
    sqlite3* m_handle = nullptr;          // SQLite's own connection under Qt's, while it is open
    bool m_pruned = false;                // the write under way dropped searches
};

} // namespace history
