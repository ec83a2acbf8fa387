#pragma once

#include "history/HistoryThread.h"
#include "history/ShopChanges.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace history {

struct ShownSearch;

// The searches kept on this machine as a window uses them, on the history's own thread: each list shown is kept and
// compared; the history is listed, loaded and forgotten on request. Results come back on this object's thread as
// data; nothing here knows a window or a page. Without a path (History=false) it reads and writes nothing.
class KeptSearches : public QObject
{
    Q_OBJECT
public:
    using Compared = std::function<void(std::optional<Comparison>)>;

    explicit KeptSearches(const QString& path, QObject* parent = nullptr);
    ~KeptSearches() override;

    bool enabled() const { return m_thread != nullptr; }
    // A search's first page as the page took it. It is kept, unless the window ran it by itself (`startup`) and it
    // lists what the last search of its inputs listed first; then it is kept only once a later page comes.
    void firstPageShown(const SearchInputs& inputs, bool startup, const QByteArray& text, Compared compared);
    // A later page's new shops, added to the search shown.
    void laterPageShown(const QByteArray& text, Compared compared);
    // The list shown is no longer that search's: what the history finds of it is not told.
    void leaveShown() { m_shown.reset(); }

    void list(std::function<void(QList<SearchSummary>)> listed);
    void load(qint64 id, std::function<void(std::optional<KeptSearch>)> loaded);
    void forget(qint64 id, std::function<void()> forgotten);
    // Every search goes; the shops' marks and notes too, `withMarks`.
    void forgetAll(bool withMarks, std::function<void(bool ok)> done);

    // The shops marked or noted, the newest first; none where the history cannot be read.
    void marks(std::function<void(QList<ShopMark>)> read);
    // Sets the marks and notes given; `done` says whether they are kept.
    void mark(const QList<ShopMark>& marks, std::function<void(bool ok)> done);

signals:
    // The keywords searched, the newest first, each once.
    void keywordsChanged(const QStringList& keywords);
    // Why the history is not kept, in the window's language; once for as long as the same trouble lasts.
    void trouble(const QString& sentence);

private:
    struct Step;
    void reported(const Step& step, const std::shared_ptr<ShownSearch>& shown, const Compared& compared);
    void tellKeywords();
    void tellTrouble(SearchHistory& kept);

    std::unique_ptr<HistoryThread> m_thread;
    std::shared_ptr<ShownSearch> m_shown; // the search shown, as the history's thread knows it
};

} // namespace history
