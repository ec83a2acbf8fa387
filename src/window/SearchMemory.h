#pragma once

#include "history/HistoryThread.h"
#include "history/ShopChanges.h"
#include "search/QueryText.h"

#include <QJsonObject>
#include <QObject>
#include <QStringList>

#include <memory>

namespace window {

struct ShownSearch;
struct MemoryStep;

// The window's searches kept on this machine, on the history's own thread: each list the page shows is kept and
// compared with the last one of the same inputs; the history is listed, opened and forgotten on request. Without
// history (History=false, --no-history) it reads and writes nothing.
class SearchMemory : public QObject
{
    Q_OBJECT
public:
    // `path`: the database; empty for none.
    explicit SearchMemory(const QString& path, QObject* parent = nullptr);

    bool enabled() const { return m_thread != nullptr; }
    // A search's first page as the page took it, of the tool at `host`; its later pages' new shops.
    void firstPageShown(const search::ShopQuery& query, const QString& host, const QByteArray& text);
    void laterPageShown(const QByteArray& text);
    // The page no longer shows that search: what is found of it is not said.
    void leaveShown() { m_shown.reset(); }

    // The recent searches, as the page lists them (a status for writestatus).
    void listSearches(std::function<void(QJsonObject)> listed);
    // A kept search: its inputs, and its answer of the service's shape; nullopt where it is gone.
    struct Opened
    {
        search::ShopQuery query;
        QByteArray answer;
        QJsonObject status; // what the page says of it: when it was kept
    };
    void open(qint64 id, std::function<void(std::optional<Opened>)> opened);
    void forget(qint64 id, std::function<void()> forgotten);
    void forgetAll(std::function<void(bool ok)> done);

signals:
    // What the list holds that the last search of the same inputs did not (a status for the page).
    void changed(const QJsonObject& status);
    // The keywords searched, the newest first, each once.
    void keywordsChanged(const QStringList& keywords);
    // Why the history is not kept, once a run.
    void trouble(const QString& sentence);

private:
    void reported(const MemoryStep& step, bool stillShown);

    std::unique_ptr<history::HistoryThread> m_thread;
    std::shared_ptr<ShownSearch> m_shown; // the search shown, as the history's thread knows it
    bool m_troubleSaid = false;
};

// A kept search's time as the page says it: "12月15日 14:02".
QString KeptTime(const QDateTime& time);

} // namespace window
