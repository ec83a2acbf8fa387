/*
 * Loads further pages of a search one at a time, as a chain of queued answers: fetch a page, read
 * it, hand its new shops to the page shown, keep it once they were taken, then go on or stop. The
 * generation number ties each answer to the loading that asked for it, so one that comes after a
 * cancel or a new list is dropped.
 */
#include "PageLoader.h"

#include "run/Later.h"
#include "run/RunStatus.h"

namespace run {
PageLoader::PageLoader(PageHooks hooks, QString settingsLocation, QObject* parent)
    : QObject(parent)
    , m_hooks(std::move(hooks))
    , m_settingsLocation(std::move(settingsLocation))
{
}

PageLoader::~PageLoader()
{
    m_stop.request_stop();
}

void PageLoader::showing(const search::ShopQuery& query, search::ShopPages pages)
{
    abandon();
    m_query = query;
    m_pages = std::move(pages);
    m_failed = false;
}

void PageLoader::load(bool all)
{
    if (m_loading || !m_pages)
        return;
    // Once a load of all pages has failed, even loadNext goes on with all of them: the failed flag
    // is true, so the old m_all counts. Reading the flag clears it, and without a failure only the
    // argument decides.
    m_all = std::exchange(m_failed, false) ? m_all || all : all;
    if (m_pages->end()) {
        stop(stoppedBy(PagesReasonWord(*m_pages->end())));
        return;
    }
    m_loading = true;
    // A stop source that was asked to stop stays so; each loading needs a new one, or its fetches
    // would start out cancelled.
    m_stop = {};
    fetchNext();
}

void PageLoader::fetchNext()
{
    search::ShopQuery query = m_query;
    query.page = m_pages->nextPage();
    m_hooks.writeStatus(progress(QStringLiteral("loading")));
    const quint64 generation = m_generation;
    m_hooks.fetch(query, m_stop.get_token(), Later(this, [this, generation](const search::SearchOutcome& outcome) {
                      fetched(generation, outcome);
                  }));
}

void PageLoader::fetched(quint64 generation, const search::SearchOutcome& outcome)
{
    if (generation != m_generation || !m_loading)
        return;
    // The page read is only pending here; it is kept in appended(), after the page shown has taken
    // its shops.
    if (!outcome.failure)
        m_pending = m_pages->read(outcome.text);
    if (outcome.failure || !m_pending) {
        failed(outcome);
        return;
    }
    m_hooks.append(m_pages->answerWith(m_pending->added),
                   Later(this, [this, generation](bool ok) { appended(generation, ok); }));
}

// The page is named with its cause, the service's own words where it answered with an error, and the setting to
// mend where the key is to blame; the same page is asked again.
void PageLoader::failed(const search::SearchOutcome& outcome)
{
    // An answer may come without a failure and still hold no readable list. A cause is filled in
    // then, because OutcomeStatus gives nothing for an outcome with neither failure nor key
    // trouble, and its result is dereferenced below.
    search::SearchOutcome failure = outcome;
    if (!failure.failure)
        failure.failure = search::NoListFailure(outcome.text, outcome.toolHost);
    QJsonObject status = stoppedBy(QStringLiteral("failed"), true);
    status.insert(QStringLiteral("failure"), *OutcomeStatus(failure, m_settingsLocation));
    m_failed = true;
    stop(status);
}

void PageLoader::appended(quint64 generation, bool ok)
{
    if (generation != m_generation || !m_loading)
        return;
    // The pending page is dropped by stop() without being kept, so the next load asks for it
    // again.
    if (!ok) {
        m_failed = true;
        stop(stoppedBy(QStringLiteral("page-failed"), true));
        return;
    }
    m_pages->keep(*std::exchange(m_pending, std::nullopt));
    if (m_pages->end())
        stop(stoppedBy(PagesReasonWord(*m_pages->end())));
    else if (m_all)
        fetchNext();
    else
        stop(progress(QStringLiteral("more")));
}

void PageLoader::cancel()
{
    if (!m_loading)
        return;
    m_stop.request_stop();
    // The answer of the fetch or append under way may still arrive; the new generation makes it
    // stale.
    ++m_generation;
    stop(stoppedBy(QStringLiteral("cancelled"), true));
}

void PageLoader::abandon()
{
    m_stop.request_stop();
    ++m_generation;
    // Listeners hear of a stop only if a loading was under way, and no status is written.
    if (std::exchange(m_loading, false))
        emit loadingStopped();
}

void PageLoader::clear()
{
    abandon();
    m_pages.reset();
}

void PageLoader::endForAnotherHost()
{
    if (m_pages && !m_pages->end()) {
        // Read before abandon(), which clears m_loading.
        const bool inFlight = m_loading;
        abandon();
        // Written before clear(), since the status is made from m_pages.
        m_hooks.writeStatus(stoppedBy(QStringLiteral("host-changed"), inFlight));
    }
    clear();
}

void PageLoader::stop(const QJsonObject& status)
{
    m_loading = false;
    m_pending.reset();
    m_hooks.writeStatus(status);
    // Emitted last, when the loader is idle again, so that a listener sees the final state.
    emit loadingStopped();
}

QJsonObject PageLoader::progress(const QString& state) const
{
    // Needs m_pages to be set, as does stoppedBy(), which builds on it.
    return PagesStatus(state, m_pages->nextPage(), m_pages->pageCount(), m_pages->listed(), m_pages->total(),
                       m_pages->serviceTotal(), m_pages->repeats());
}

// Why the loading stopped, about the page in flight when it failed or was given up, else the last one kept.
QJsonObject PageLoader::stoppedBy(const QString& reason, bool inFlight) const
{
    QJsonObject status = progress(QStringLiteral("stopped"));
    status.insert(QStringLiteral("reason"), reason);
    // With page 4 next, a failure in flight names page 4, while a stop between pages names page 3.
    status.insert(QStringLiteral("page"), m_pages->nextPage() - (inFlight ? 0 : 1));
    status.insert(QStringLiteral("pageLimit"), search::MaxPages);
    return status;
}

} // namespace run
