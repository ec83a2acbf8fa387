/*
 * Keeps the searches the window shows and tells what changed since the last search of the same
 * inputs. Work on the history runs as steps on the history's thread, and each step's result comes
 * back through a callback on this object, which emits the signals or calls the caller's function.
 * The first page starts a new ShownSearch and later pages add to it, so the steps must run in the
 * order they were given. The window's side holds that object only by pointer: it compares pointers
 * to tell whether a result still concerns the list shown, and leaves the contents to the steps.
 */
#include "SearchMemory.h"

#include "history/AnswerShops.h"

#include <QJsonArray>

namespace window {

// What the history's thread knows of the search shown: where it is kept, the last one with its inputs, and its
// shops so far. Used there only.
struct ShownSearch
{
    // Empty until the first page is kept; keepPage drops later pages while it is.
    std::optional<qint64> id;
    std::optional<history::KeptSearch> before;
    // Grows page by page, so each comparison covers the whole list read so far and not just the
    // newest page.
    QList<history::KeptShop> shops;
    qint64 total = 0;
    int pages = 0;
};

namespace {

QJsonArray positions(const QList<int>& list)
{
    QJsonArray array;
    for (const int position : list)
        array.append(position);
    return array;
}

// "比上次（…）新增 …" needs an earlier search; shops it listed are said to be gone only once as many pages are read.
QJsonObject changesStatus(const ShownSearch& current)
{
    if (!current.before)
        return {};
    // The removed count is -1 while fewer pages are read than the earlier search had: against 3
    // earlier pages, pages 1 and 2 report -1 and page 3 reports the real count.
    const history::ShopChanges changes = history::CompareShops(current.before->shops, current.shops);
    return {{QStringLiteral("kind"), QStringLiteral("changes")},
            {QStringLiteral("since"), KeptTime(current.before->ran)},
            {QStringLiteral("added"), positions(changes.added)},
            {QStringLiteral("rose"), positions(changes.creditRose)},
            {QStringLiteral("removed"), current.pages >= current.before->pages ? changes.removed : -1}};
}

QStringList keywordsOf(const QList<history::SearchSummary>& searches)
{
    // Keeps the order of the searches and each keyword's first place: 茶, (empty), 杯, 茶 gives 茶, 杯.
    // A search without a keyword adds nothing.
    QStringList keywords;
    for (const history::SearchSummary& search : searches) {
        if (!search.inputs.keyword.isEmpty() && !keywords.contains(search.inputs.keyword))
            keywords.append(search.inputs.keyword);
    }
    return keywords;
}

QString troubleSentence(const history::HistoryTrouble& trouble, const QString& path)
{
    using Kind = history::HistoryTrouble::Kind;
    // There is no default label, so a compiler can warn when a new kind has no sentence. NotOurs
    // names the path the trouble itself carries; the other kinds name the history's path.
    switch (trouble.kind) {
    case Kind::SetAside:
        return QStringLiteral("无法读取搜索历史 %1，已将它另存为 %2，并新建了一份。").arg(path, trouble.setAsideAs);
    case Kind::NotOurs:
        return QStringLiteral("其他账户能够修改 %1，搜索历史暂不保存。").arg(trouble.path);
    case Kind::CannotWrite:
        return QStringLiteral("无法写入搜索历史 %1，搜索照常进行，但暂不保存。").arg(path);
    }
    return {};
}

} // namespace

// What a step of the history came to, for the window's thread.
struct MemoryStep
{
    // An empty object means there is nothing to compare with, and reported then emits no change.
    QJsonObject changes;
    std::optional<QStringList> keywords;
    std::optional<history::HistoryTrouble> trouble;
    QString path;
};

namespace {

// Reads a page's shops into the search shown, keeps them, and says what changed.
MemoryStep keepPage(history::SearchHistory& kept, ShownSearch& shown, const QByteArray& text)
{
    const std::optional<history::AnswerShops> read = history::ReadAnswerShops(text);
    // Without an id the first page could not be read or kept, so there is no record to add this
    // page to.
    if (!read || !shown.id)
        return {};
    shown.shops += read->shops;
    shown.total = read->total;
    ++shown.pages;
    // Only this page's shops are appended, while the total and the page count replace what was
    // known before.
    kept.append(*shown.id, read->shops, shown.total, shown.pages);
    return {changesStatus(shown), std::nullopt, kept.trouble(), kept.path()};
}

} // namespace

QString KeptTime(const QDateTime& time)
{
    // The year is left out, and the hour runs from 00 to 23: 5 March, 9:07 in the morning reads
    // 3月5日 09:07.
    return time.toString(QStringLiteral("M月d日 HH:mm"));
}

SearchMemory::SearchMemory(const QString& path, QObject* parent)
    : QObject(parent)
    , m_thread(path.isEmpty() ? nullptr : std::make_unique<history::HistoryThread>(path))
{
    // Without a path there is no thread, and each public method that needs it tests for that
    // first.
    if (!m_thread)
        return;
    m_thread->run<QStringList>([](history::SearchHistory& kept) { return keywordsOf(kept.recent()); }, this,
                               [this](const QStringList& keywords) { emit keywordsChanged(keywords); });
}

void SearchMemory::reported(const MemoryStep& step, bool stillShown)
{
    // Only the changes depend on the search still being shown. Keywords and trouble concern the
    // whole history, so they are passed on even when the person has moved to another list.
    if (stillShown && !step.changes.isEmpty())
        emit changed(step.changes);
    if (step.keywords)
        emit keywordsChanged(*step.keywords);
    // The exchange is reached only when there is trouble, so a step without any does not use up
    // the one report.
    if (step.trouble && !std::exchange(m_troubleSaid, true))
        emit trouble(troubleSentence(*step.trouble, step.path));
}

void SearchMemory::firstPageShown(const search::ShopQuery& query, const QString& host, const QByteArray& text)
{
    if (!m_thread)
        return;
    // A new object, not the old one cleared: steps still under way hold the old one. Their hold
    // also keeps its address from being reused, so the pointer comparison in the callback cannot
    // mistake an old search for the new one.
    m_shown = std::make_shared<ShownSearch>();
    const history::SearchInputs inputs{query.keyword, query.lowest, query.highest, query.mallOnly, host};
    m_thread->run<MemoryStep>(
        [shown = m_shown, inputs, text](history::SearchHistory& kept) {
            const std::optional<history::AnswerShops> read = history::ReadAnswerShops(text);
            if (!read)
                return MemoryStep{};
            // The earlier search is looked up before this one is kept; the other way round, the
            // search could be compared with itself.
            if (const auto earlier = kept.lastMatching(inputs))
                shown->before = kept.load(*earlier);
            shown->shops = read->shops;
            shown->total = read->total;
            shown->pages = 1;
            shown->id = kept.keep({inputs, QDateTime::currentDateTime(), read->total, 1, read->shops});
            return MemoryStep{changesStatus(*shown), keywordsOf(kept.recent()), kept.trouble(), kept.path()};
        },
        this, [this, shown = m_shown](const MemoryStep& step) { reported(step, shown == m_shown); });
}

void SearchMemory::laterPageShown(const QByteArray& text)
{
    if (!m_thread || !m_shown)
        return;
    // The step takes its own copies of the pointer and the text, as m_shown may be replaced or
    // reset before it runs.
    m_thread->run<MemoryStep>(
        [shown = m_shown, text](history::SearchHistory& kept) { return keepPage(kept, *shown, text); }, this,
        [this, shown = m_shown](const MemoryStep& step) { reported(step, shown == m_shown); });
}

void SearchMemory::listSearches(std::function<void(QJsonObject)> listed)
{
    if (!m_thread)
        return;
    // Levels count from 0 inside the program and from 1 on the page: 0 to 19 are listed as 1 to
    // 20.
    m_thread->run<QJsonObject>(
        [](history::SearchHistory& kept) {
            QJsonArray searches;
            for (const history::SearchSummary& search : kept.recent()) {
                searches.append(QJsonObject{
                    {QStringLiteral("id"), search.id},
                    {QStringLiteral("keyword"), search.inputs.keyword},
                    {QStringLiteral("lowest"), search.inputs.lowest + 1},
                    {QStringLiteral("highest"), search.inputs.highest + 1},
                    {QStringLiteral("mallOnly"), search.inputs.mallOnly},
                    {QStringLiteral("when"), KeptTime(search.ran)},
                    {QStringLiteral("shops"), search.shopCount},
                });
            }
            return QJsonObject{{QStringLiteral("kind"), QStringLiteral("history")},
                               {QStringLiteral("searches"), searches}};
        },
        this, std::move(listed));
}

void SearchMemory::open(qint64 id, std::function<void(std::optional<Opened>)> opened)
{
    if (!m_thread)
        return;
    m_thread->run<std::optional<Opened>>(
        [id](history::SearchHistory& kept) -> std::optional<Opened> {
            const std::optional<history::KeptSearch> search = kept.load(id);
            if (!search)
                return std::nullopt;
            const history::SearchInputs& inputs = search->inputs;
            // The fields are filled by position, and ShopQuery takes the mall flag before the two
            // levels where SearchInputs takes it after them.
            return Opened{
                {inputs.keyword, inputs.mallOnly, inputs.lowest, inputs.highest, 1},
                history::AnswerText(search->shops, search->total),
                {{QStringLiteral("kind"), QStringLiteral("kept")}, {QStringLiteral("when"), KeptTime(search->ran)}}};
        },
        this, std::move(opened));
}

void SearchMemory::forget(qint64 id, std::function<void()> forgotten)
{
    if (!m_thread)
        return;
    // The callback runs whether or not a search was removed; the result is not passed on.
    m_thread->run<bool>([id](history::SearchHistory& kept) { return kept.remove(id); }, this,
                        [forgotten = std::move(forgotten)](bool) { forgotten(); });
}

void SearchMemory::forgetAll(std::function<void(bool ok)> done)
{
    // With no history there is nothing to forget, so this counts as done and the callback runs
    // before the method returns.
    if (!m_thread) {
        done(true);
        return;
    }
    // The second step reads the keywords after the first has run, so the list sent out matches
    // what is really left, even if forgetting failed.
    m_thread->run<bool>([](history::SearchHistory& kept) { return kept.forgetAll(); }, this, std::move(done));
    m_thread->run<QStringList>([](history::SearchHistory& kept) { return keywordsOf(kept.recent()); }, this,
                               [this](const QStringList& keywords) { emit keywordsChanged(keywords); });
}

} // namespace window
