/*
 * Runs the work of the search history on its own thread and brings the outcomes back to this
 * object's. The state of the list on screen lives in a shared ShownSearch: the first page makes a
 * new one, later pages add to it, and a page that is to be kept is stored before it is compared
 * with an earlier search. A job holds its own reference, so the window may move on while it runs;
 * reported() then drops the comparison but still tells keywords and trouble. The other calls pass
 * a request to SearchHistory and hand its result to a callback.
 */
#include "KeptSearches.h"

#include "history/AnswerShops.h"
#include "history/HistoryTroubleWords.h"

#include <algorithm>

namespace history {

// What the history's thread knows of the search shown: its inputs, where it is kept, its shops so far, and the
// search it was last compared with. Used there only.
struct ShownSearch
{
    SearchInputs inputs;
    bool startup = false;
    QDateTime ran;
    std::optional<qint64> id; // none while a start-up search lists what the last one did
    QList<KeptShop> shops;
    qint64 total = 0;
    int pages = 0;
    std::optional<qint64> beforeId;
    std::optional<KeptSearch> before;
};

// What a step of the history came to, for the window's thread.
struct KeptSearches::Step
{
    std::optional<Comparison> comparison;
    std::optional<QStringList> keywords;
    std::optional<HistoryTrouble> trouble;
    QString path;
};

namespace {

QStringList keywordsOf(const QList<SearchSummary>& searches)
{
    QStringList keywords;
    for (const SearchSummary& search : searches) {
        if (!search.inputs.keyword.isEmpty() && !keywords.contains(search.inputs.keyword))
            keywords.append(search.inputs.keyword);
    }
    return keywords;
}

// Shops are new only against a search that read the pages they came from; one that read fewer is named as such.
std::optional<Comparison> compare(SearchHistory& kept, ShownSearch& shown)
{
    // The shown search's own id keeps it from matching itself. With 3 pages shown, an earlier
    // search matches if it read 3 or more, or if it read all the service found.
    const std::optional<SearchSummary> earlier = kept.lastMatching(shown.inputs, shown.id, shown.pages);
    if (!earlier) {
        const std::optional<SearchSummary> fewer = kept.lastMatching(shown.inputs, shown.id);
        if (!fewer)
            return std::nullopt;
        return Comparison{fewer->ran, fewer->pages, true, {}, false};
    }
    // The match can change as pages are added: a search of 2 pages may serve for the second page
    // but not for the third. Its shops are loaded only when the id differs from the last one
    // tried.
    if (shown.beforeId != earlier->id) {
        shown.before = kept.load(earlier->id);
        shown.beforeId = earlier->id;
    }
    if (!shown.before)
        return std::nullopt;
    return Comparison{earlier->ran, earlier->pages, false, CompareShops(shown.before->shops, shown.shops),
                      shown.pages >= earlier->pages};
}

// The first page lists what the last search of these inputs listed first, and the service counts as it did.
bool repeatsTheLast(SearchHistory& kept, const SearchInputs& inputs, const AnswerShops& read)
{
    const std::optional<SearchSummary> last = kept.lastMatching(inputs);
    if (!last || last->total != read.total || last->shopCount < read.shops.size())
        return false;
    const std::optional<KeptSearch> before = kept.load(last->id);
    // std::equal with three iterators does not check the second list's length, so the size test
    // must come first. If 40 shops were read and 200 kept, the first 40 must match in order and in
    // every field, figures included.
    return before && before->shops.size() >= read.shops.size() &&
           std::equal(read.shops.cbegin(), read.shops.cend(), before->shops.cbegin());
}

void keepShown(SearchHistory& kept, ShownSearch& shown, const QList<KeptShop>& added)
{
    // append() needs just the new shops; keep() takes all those gathered so far, so a start-up
    // search held back on its first page is stored whole once a second comes. `added` must already
    // be in shown.shops.
    if (shown.id)
        kept.append(*shown.id, added, shown.total, shown.pages);
    else
        shown.id = kept.keep({shown.inputs, shown.ran, shown.total, shown.pages, shown.shops, shown.startup});
}

} // namespace

KeptSearches::KeptSearches(const QString& path, QObject* parent)
    : QObject(parent)
    , m_thread(path.isEmpty() ? nullptr : std::make_unique<HistoryThread>(path))
{
    tellKeywords();
}

KeptSearches::~KeptSearches() = default;

void KeptSearches::tellKeywords()
{
    if (!m_thread)
        return;
    m_thread->run<QStringList>([](SearchHistory& kept) { return keywordsOf(kept.recent()); }, this,
                               [this](const QStringList& keywords) { emit keywordsChanged(keywords); });
}

void KeptSearches::reported(const Step& step, const std::shared_ptr<ShownSearch>& shown, const Compared& compared)
{
    // Another search, or leaveShown(), makes the pointers differ. `compared` is called only with a
    // comparison, so a search with nothing to compare gets no call.
    if (shown == m_shown && step.comparison)
        compared(step.comparison);
    if (step.keywords)
        emit keywordsChanged(*step.keywords);
    if (step.trouble)
        emit trouble(TroubleSentence(*step.trouble, step.path));
}

void KeptSearches::firstPageShown(const SearchInputs& inputs, bool startup, const QByteArray& text, Compared compared)
{
    if (!m_thread)
        return;
    // A new object rather than the old one cleared: jobs for the previous search may still be
    // using theirs.
    m_shown = std::make_shared<ShownSearch>();
    m_shown->inputs = inputs;
    m_shown->startup = startup;
    m_shown->ran = QDateTime::currentDateTime();
    m_thread->run<Step>(
        [shown = m_shown, text](SearchHistory& kept) {
            const std::optional<AnswerShops> read = ReadAnswerShops(text);
            // Pages stay at 0, by which laterPageShown() knows that this search has no first page
            // to add to.
            if (!read)
                return Step{};
            shown->shops = read->shops;
            shown->total = read->total;
            shown->pages = 1;
            if (!shown->startup || !repeatsTheLast(kept, shown->inputs, *read))
                keepShown(kept, *shown, read->shops);
            // The braces evaluate from left to right, so trouble() comes after the reads and also
            // reports a failure in them.
            return Step{compare(kept, *shown), keywordsOf(kept.recent()), kept.trouble(), kept.path()};
        },
        this,
        [this, shown = m_shown, compared = std::move(compared)](const Step& step) { reported(step, shown, compared); });
}

void KeptSearches::laterPageShown(const QByteArray& text, Compared compared)
{
    if (!m_thread || !m_shown)
        return;
    m_thread->run<Step>(
        [shown = m_shown, text](SearchHistory& kept) {
            const std::optional<AnswerShops> read = ReadAnswerShops(text);
            if (!read || shown->pages == 0)
                return Step{};
            shown->shops += read->shops;
            shown->total = read->total;
            ++shown->pages;
            keepShown(kept, *shown, read->shops);
            return Step{compare(kept, *shown), std::nullopt, kept.trouble(), kept.path()};
        },
        this,
        [this, shown = m_shown, compared = std::move(compared)](const Step& step) { reported(step, shown, compared); });
}

void KeptSearches::list(std::function<void(QList<SearchSummary>)> listed)
{
    // Without a history `listed` is not called at all, unlike the callbacks of forgetAll, marks
    // and mark.
    if (!m_thread)
        return;
    m_thread->run<QList<SearchSummary>>([](SearchHistory& kept) { return kept.recent(); }, this, std::move(listed));
}

void KeptSearches::load(qint64 id, std::function<void(std::optional<KeptSearch>)> loaded)
{
    if (!m_thread)
        return;
    m_thread->run<std::optional<KeptSearch>>([id](SearchHistory& kept) { return kept.load(id); }, this,
                                             std::move(loaded));
}

void KeptSearches::forget(qint64 id, std::function<void()> forgotten)
{
    if (!m_thread)
        return;
    m_thread->run<bool>([id](SearchHistory& kept) { return kept.remove(id); }, this,
                        [forgotten = std::move(forgotten)](bool) { forgotten(); });
    tellKeywords();
}

void KeptSearches::forgetAll(bool withMarks, std::function<void(bool ok)> done)
{
    if (!m_thread) {
        // Nothing is kept, so there is nothing left to forget; mark() answers false instead, as it
        // stores nothing.
        done(true);
        return;
    }
    m_thread->run<bool>([withMarks](SearchHistory& kept) { return kept.forgetAll(withMarks); }, this, std::move(done));
    tellKeywords();
}

void KeptSearches::marks(std::function<void(QList<ShopMark>)> read)
{
    if (!m_thread) {
        read({});
        return;
    }
    m_thread->run<QList<ShopMark>>(
        [this](SearchHistory& kept) {
            const std::optional<QList<ShopMark>> found = kept.marks();
            tellTrouble(kept);
            return found.value_or(QList<ShopMark>());
        },
        this, std::move(read));
}

void KeptSearches::mark(const QList<ShopMark>& marks, std::function<void(bool ok)> done)
{
    if (!m_thread) {
        done(false);
        return;
    }
    m_thread->run<bool>(
        [this, marks](SearchHistory& kept) {
            const bool ok = kept.mark(marks);
            tellTrouble(kept);
            return ok;
        },
        this, std::move(done));
}

// On the history's thread: its trouble, told on this object's.
void KeptSearches::tellTrouble(SearchHistory& kept)
{
    // trouble() hands a trouble over once and clears it. The sentence is made here, while `kept`
    // is at hand on its own thread, and travels by value to this object's.
    if (const std::optional<HistoryTrouble> found = kept.trouble())
        QMetaObject::invokeMethod(this,
                                  [this, sentence = TroubleSentence(*found, kept.path())] { emit trouble(sentence); });
}

} // namespace history
