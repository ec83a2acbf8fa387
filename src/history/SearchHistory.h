#pragma once

#include "history/KeptSearch.h"

#include <QString>

#include <optional>
#include <utility>

class QSqlDatabase;
class QSqlQuery;

namespace history {

// Why the history could not be used. A database that cannot be read is set aside under a name of its own and a new
// one started; one that is not ours (another account's, or in a folder that others can change) is left alone.
struct HistoryTrouble
{
    enum class Kind { SetAside, NotOurs, CannotWrite };
    Kind kind = Kind::CannotWrite;
    QString path;       // the database, or what others can change
    QString setAsideAs; // where a damaged database now is
};

// How much the history keeps at the most.
struct HistoryBounds
{
    int searches = 200;
    qint64 bytes = 64 * 1024 * 1024;
};

// The searches kept on this machine, newest first: one SQLite database, written a search or a page at a time in
// one transaction, in WAL mode so that several programs may use it at once. At most 200 searches and 64 MiB
// (HistoryBounds); the oldest go first. Use it on one thread; a failure never throws: the call says it did nothing, and
// trouble() says why, once. Each call tries the database again, so the history comes back once it can.
class SearchHistory
{
public:
    // $XDG_DATA_HOME/quendrix/history.sqlite, or ~/.local/share/quendrix/history.sqlite.
    static QString DefaultPath();

    explicit SearchHistory(QString path = DefaultPath(), HistoryBounds bounds = {});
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
    // The newest search with these inputs that was kept before search `before` (any, when none is given).
    std::optional<qint64> lastMatching(const SearchInputs& inputs, std::optional<qint64> before = std::nullopt);
    bool remove(qint64 id);
    bool forgetAll();

    // What went wrong since it was last asked; nullopt when nothing did.
    std::optional<HistoryTrouble> trouble() { return std::exchange(m_trouble, std::nullopt); }
    QString path() const { return m_path; }

private:
    bool ready();
    bool openFile();
    bool prepareSchema(QSqlDatabase& db);
    void setAside();
    bool failed(const QSqlQuery& query);
    bool insertShops(qint64 id, int from, const QList<KeptShop>& shops);
    void keepWithinBounds(qint64 newest);
    bool dropSearch(qint64 id);
    bool giveBackFreePages();

    QString m_path;
    HistoryBounds m_bounds;
    QString m_connection;
    std::optional<HistoryTrouble> m_trouble;
};

} // namespace history
