/*
 * Coordinates a search runner, a page loader and the kept searches so that late answers cannot
 * disturb what the page shows now. The runner calls back through hooks to read the inputs, fetch,
 * and hand the first page over; the loader appends later pages to that list. What ties these paths
 * together is a generation number, raised when the page is about to show something else and
 * compared when an asynchronous answer arrives. The record of the list shown changes once the page
 * has accepted the text, not when the text is sent.
 */
#include "SearchSession.h"

#include "history/AnswerShops.h"
#include "run/FigureInputs.h"
#include "run/RunStatus.h"
#include "search/ShopPages.h"

namespace run {
namespace {

// Both conversions fill their structs by position, and the two orders differ: here the price-like
// bounds come before mallOnly, in queryOf after it. A field added or moved in either struct must
// be matched here.
history::SearchInputs inputsOf(const ShownList& shown)
{
    const search::ShopQuery& query = shown.query;
    return {query.keyword,    query.lowest,     query.highest, query.mallOnly, shown.host,     query.details,
            query.commission, query.promotions, query.items,   query.order,    query.ascending};
}

// The host has no place in the query, so showKeptList passes it on separately.
search::ShopQuery queryOf(const history::SearchInputs& inputs)
{
    return {inputs.keyword,    inputs.mallOnly, inputs.lowest, inputs.highest,  1, inputs.details, inputs.commission,
            inputs.promotions, inputs.items,    inputs.order,  inputs.ascending};
}

} // namespace

// The hooks must be initialised before the runner and the loader, whose own hooks capture this and
// reach m_hooks and m_kept; the member order in the class guarantees it.
SearchSession::SearchSession(SessionHooks hooks, const QString& settingsLocation, KeptHooks kept, QObject* parent)
    : QObject(parent)
    , m_hooks(std::move(hooks))
    , m_kept(std::move(kept))
    , m_runner(runHooks(), settingsLocation)
    , m_pages(pageHooks(), settingsLocation)
{
    connect(&m_runner, &SearchRunner::runFinished, this, &SearchSession::runFinished);
    connect(&m_pages, &PageLoader::loadingStopped, this, &SearchSession::loadingStopped);
}

RunHooks SearchSession::runHooks()
{
    return {
        [this] {
            // Keeps the exact query of this run, figures included, because showFirstPage later
            // records it as the search the list answers, even if the window's inputs have changed
            // by then.
            m_readQuery = m_hooks.readInputs();
            ApplyFigures(m_readQuery, m_figures);
            return m_readQuery;
        },
        [this](const search::ShopQuery& query, std::stop_token stop, std::function<void(search::SearchOutcome)> done) {
            m_hooks.fetch(query, std::move(stop), std::move(done));
        },
        [this](const search::SearchOutcome& outcome, std::function<void(bool)> done) {
            showFirstPage(outcome, std::move(done));
        },
        [this](const QJsonObject& status) { m_hooks.writeStatus(status); },
        [this] { m_hooks.showFailureMessage(); },
        [this](bool busy) { m_hooks.setBusy(busy); },
    };
}

PageHooks SearchSession::pageHooks()
{
    return {
        [this](const search::ShopQuery& query, std::stop_token stop, std::function<void(search::SearchOutcome)> done) {
            m_hooks.fetch(query, std::move(stop), std::move(done));
        },
        [this](const QByteArray& text, std::function<void(bool)> done) {
            // The history hears of a later page only after the page took it, while done receives
            // the result either way.
            m_hooks.appendBody(text, [this, text, done = std::move(done)](bool ok) {
                if (ok && m_kept.laterPageShown)
                    m_kept.laterPageShown(text, tellChanges());
                done(ok);
            });
        },
        [this](const QJsonObject& status) { m_hooks.writeStatus(status); },
    };
}

// The page is about to show something else: what is still to come about the list it showed is stale.
quint64 SearchSession::leaveShown()
{
    if (m_kept.leaveShown)
        m_kept.leaveShown();
    // Callbacks hold the number current when they were made: one holding 4 is ignored once this
    // returns 5.
    return ++m_shownGeneration;
}

// What the history finds of the list shown, while it is shown.
KeptHooks::Compared SearchSession::tellChanges()
{
    return [this, generation = m_shownGeneration](const std::optional<history::Comparison>& comparison) {
        if (comparison && generation == m_shownGeneration)
            m_hooks.writeStatus(ChangesStatus(*comparison));
    };
}

// The first page's shops were read on the search thread; only an outcome from elsewhere is read here.
void SearchSession::showFirstPage(const search::SearchOutcome& outcome, std::function<void(bool)> done)
{
    // The outcome is const, so a copy is made whose pages can be filled in and then moved into the
    // loader.
    search::SearchOutcome read = outcome;
    if (!read.pages)
        search::ReadFirstPage(read);
    const quint64 generation = leaveShown();
    const ShownList shown{m_readQuery, outcome.toolHost,           std::nullopt,
                          {},          m_runner.startedByItself(), m_runner.pageShowsFailure()};
    m_pages.showing(shown.query, std::move(*read.pages));
    // done is called even for a stale or refused text, since the run still has to finish; only the
    // recording depends on the generation and on ok.
    auto taken = [this, generation, shown, text = read.text, done = std::move(done)](bool ok) {
        if (ok)
            firstPageTaken(generation, shown, text);
        done(ok);
    };
    m_hooks.writeBody(read.text, std::move(taken), [this] { m_runner.pageTookPiece(); });
    // Calls reach the page in order: the list learns which search it answers right after the text.
    m_hooks.writeStatus(QueryStatus(shown.query));
}

void SearchSession::firstPageTaken(quint64 generation, const ShownList& shown, const QByteArray& text)
{
    // Another list or the kept searches may have claimed the page while it was taking this text;
    // recording it now would make m_shown describe the wrong list.
    if (generation != m_shownGeneration)
        return;
    m_shown = shown;
    m_listingKept = false;
    if (m_kept.firstPageShown)
        m_kept.firstPageShown(inputsOf(shown), shown.startup, text, tellChanges());
}

void SearchSession::searchWith(const search::ShopQuery& figures)
{
    // Stored rather than passed along: the runner's input hook merges these figures into the
    // window's inputs when a run starts.
    m_figures = figures;
    search();
}

void SearchSession::search()
{
    m_pages.cancel();
    m_runner.search();
}

void SearchSession::documentComplete()
{
    m_pages.abandon();
    m_runner.trigger();
}

void SearchSession::pageProcessEnded()
{
    m_pages.abandon();
    m_runner.pageProcessEnded();
}

bool SearchSession::escape()
{
    // One call ends one thing: with a search and a loading both active, the first Escape cancels
    // the search and a second one the loading.
    if (m_runner.isRunning())
        m_runner.cancel();
    else if (m_pages.isLoading())
        m_pages.cancel();
    else
        return false;
    return true;
}

void SearchSession::cancelSearch()
{
    m_runner.cancel();
}

void SearchSession::settingsChanged(bool newHost)
{
    if (newHost)
        m_pages.endForAnotherHost();
    else
        m_pages.cancel();
}

void SearchSession::settingsSaved()
{
    // Before any list was taken showsFailure is false, so saving settings then starts nothing.
    if (m_shown.showsFailure && !m_shown.isKept() && !m_listingKept)
        search();
}

// While the searches kept are shown, the list under them loads nothing.
void SearchSession::loadNext()
{
    if (!m_listingKept)
        m_pages.loadNext();
}

void SearchSession::loadAll()
{
    if (!m_listingKept)
        m_pages.loadAll();
}

void SearchSession::stopLoading()
{
    m_pages.cancel();
}

void SearchSession::pageTookPiece()
{
    m_runner.pageTookPiece();
}

void SearchSession::pageDrawing()
{
    m_runner.pageDrawing();
}

void SearchSession::listKept()
{
    if (!m_kept.list)
        return;
    m_runner.cancel();
    m_pages.cancel();
    // The generation is taken while the callback is built, before the request goes out, so even an
    // immediate answer matches. m_shown stays untouched, which lets historyLeft return to it.
    m_kept.list([this, generation = leaveShown()](const QList<history::SearchSummary>& searches) {
        if (generation != m_shownGeneration)
            return;
        m_listingKept = true;
        m_hooks.writeStatus(HistoryStatus(searches));
    });
}

void SearchSession::showKept(qint64 id)
{
    if (!m_kept.load)
        return;
    // A running search is not cancelled yet. If its first page arrives before this answer, the
    // generation moves on, say from 8 to 9, and the kept list holding 8 is dropped.
    m_kept.load(id, [this, id, generation = leaveShown()](const std::optional<history::KeptSearch>& kept) {
        showKeptList(generation, id, kept);
    });
}

void SearchSession::showKeptList(quint64 generation, qint64 id, const std::optional<history::KeptSearch>& kept)
{
    if (generation != m_shownGeneration)
        return;
    // Leaving before the cancel and clear below means an id that no longer exists ends neither a
    // search nor a loading.
    if (!kept) {
        m_hooks.writeStatus(KeptGoneStatus());
        return;
    }
    m_runner.cancel();
    m_pages.clear();
    // The id marks the list as kept, and showsFailure is false, so settingsSaved will not search
    // it again by itself.
    const ShownList shown{queryOf(kept->inputs), kept->inputs.host, id, kept->ran, kept->startup, false};
    m_hooks.writeBody(history::AnswerText(kept->shops, kept->total),
                      [this, generation, shown](bool ok) {
                          if (ok && generation == m_shownGeneration) {
                              m_shown = shown;
                              m_listingKept = false;
                          }
                      },
                      {});
    // Uses the local copy because m_shown may still describe the previous list until the page
    // confirms the text.
    m_hooks.writeStatus(QueryStatus(shown.query));
    m_hooks.writeStatus(KeptStatus(shown.keptAt));
}

void SearchSession::forgetKept(qint64 id)
{
    // The list is requested again from the completion callback, so it is read after the removal
    // has been reported.
    if (m_kept.forget)
        m_kept.forget(id, [this] { listKept(); });
}

void SearchSession::historyLeft()
{
    m_listingKept = false;
}

void SearchSession::searchAgain()
{
    if (m_shown.isKept()) {
        // The new run reads its inputs from the window, so the kept ones must be there before
        // search() is called.
        m_hooks.showInputs(m_shown.query);
        // Cleared first so that figures from an earlier search do not linger beside those of the
        // kept query.
        m_figures = {};
        ApplyFigures(m_figures, m_shown.query);
    }
    search();
}

} // namespace run
