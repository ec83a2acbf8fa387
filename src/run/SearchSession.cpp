/*
 * Joins the runner of first searches and the loader of later pages to one set of hooks. A first
 * page passes from the runner through showFirstPage(), which gives its pages to the loader and its
 * text to the page; later pages go from the loader to appendBody. The remaining methods pass
 * requests on, first ending whichever activity would get in the way.
 */
#include "SearchSession.h"

#include "run/RunStatus.h"
#include "search/ShopPages.h"

namespace run {

SearchSession::SearchSession(SessionHooks hooks, const QString& settingsLocation, QObject* parent)
    : QObject(parent)
    , m_hooks(std::move(hooks))
    , m_runner(runHooks(), settingsLocation)
    , m_pages(pageHooks(), settingsLocation)
{
    connect(&m_runner, &SearchRunner::runFinished, this, &SearchSession::runFinished);
    connect(&m_pages, &PageLoader::loadingStopped, this, &SearchSession::loadingStopped);
}

// Called while the members are still being constructed: the lambdas capture `this` alone and look
// up m_hooks when they are run.
RunHooks SearchSession::runHooks()
{
    // The inputs are remembered because showFirstPage() receives an outcome without its query.
    return {
        [this] { return m_readQuery = m_hooks.readInputs(); },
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
            m_hooks.appendBody(text, [this, text, done = std::move(done)](bool ok) {
                if (ok)
                    emit laterPageShown(text);
                done(ok);
            });
        },
        [this](const QJsonObject& status) { m_hooks.writeStatus(status); },
    };
}

// The first page's shops were read on the search thread; only an outcome from elsewhere is read here.
void SearchSession::showFirstPage(const search::SearchOutcome& outcome, std::function<void(bool)> done)
{
    // A copy, since the outcome is const and its pages are moved out below.
    search::SearchOutcome read = outcome;
    if (!read.pages)
        search::ReadFirstPage(read);
    m_shownQuery = m_readQuery;
    // The loader switches to the new search before the page gets the text, which also ends any
    // loading for the old list.
    m_pages.showing(m_shownQuery, std::move(*read.pages));
    // Query and text are captured by value, as m_shownQuery may belong to another search by the
    // time the page answers.
    auto shown = [this, query = m_shownQuery, text = read.text, done = std::move(done)](bool ok) {
        if (ok)
            emit firstPageShown(query, text);
        done(ok);
    };
    m_hooks.writeBody(read.text, std::move(shown), [this] { m_runner.pageTookPiece(); });
    // Calls reach the page in order: the list learns which search it answers right after the text.
    m_hooks.writeStatus(QueryStatus(m_shownQuery));
}

void SearchSession::search()
{
    m_pages.cancel();
    m_runner.search();
}

void SearchSession::documentComplete()
{
    // Abandoned rather than cancelled: the document that the loading was for is gone, so no status
    // is written to it.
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
    // The runner counts as running while its failure message is open; the key is then taken,
    // though cancel() changes nothing.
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

void SearchSession::settingsChanged()
{
    m_pages.cancel();
}

void SearchSession::loadNext()
{
    m_pages.loadNext();
}

void SearchSession::loadAll()
{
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

} // namespace run
