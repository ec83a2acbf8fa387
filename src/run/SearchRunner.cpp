/*
 * Runs one search at a time through its phases: fetching, calling the page, perhaps showing a
 * failure, and idle again. Each answer is checked against the run number and the phase, so a late
 * one from a run given up changes nothing. Both timers are started for a run and stopped when
 * their step ends. Runs end in finish(), except those search() replaces, and it starts the next
 * one if a trigger came meanwhile.
 */
#include "SearchRunner.h"

#include "run/RunStatus.h"

#include "run/Later.h"

#include <exception>

namespace run {

SearchRunner::SearchRunner(RunHooks hooks, QString settingsLocation, QObject* parent)
    : QObject(parent)
    , m_hooks(std::move(hooks))
    , m_settingsLocation(std::move(settingsLocation))
{
    m_searchingDelay.setSingleShot(true);
    m_searchingDelay.setInterval(SearchingDelay);
    connect(&m_searchingDelay, &QTimer::timeout, this, [this] {
        if (m_phase == Phase::Fetching)
            m_hooks.writeStatus(SearchingStatus());
    });
    m_pageTimeout.setSingleShot(true);
    m_pageTimeout.setInterval(PageCallTimeout);
    connect(&m_pageTimeout, &QTimer::timeout, this, [this] {
        if (m_phase == Phase::CallingPage)
            fail();
    });
}

SearchRunner::~SearchRunner()
{
    m_stop.request_stop();
}

void SearchRunner::search()
{
    // The modal message is still open, so no run can start yet; the wish is noted, and finish()
    // acts on it once the message is closed.
    if (m_phase == Phase::ShowingFailure) {
        m_triggered = true;
        m_askedMeanwhile = true;
        return;
    }
    if (isRunning())
        giveUp();
    start(false);
}

void SearchRunner::trigger()
{
    // A flag and not a count: five triggers during one run lead to a single run after it.
    if (isRunning())
        m_triggered = true;
    else
        start(true);
}

void SearchRunner::cancel()
{
    if (m_phase != Phase::Fetching && m_phase != Phase::CallingPage)
        return;
    giveUp();
    // Both flags are cleared before finish(), which would otherwise start the waiting run right
    // after the cancel.
    m_triggered = false;
    m_askedMeanwhile = false;
    m_hooks.writeStatus(CancelledStatus());
    finish();
}

void SearchRunner::pageProcessEnded()
{
    if (m_phase == Phase::CallingPage)
        fail();
}

void SearchRunner::pageTookPiece()
{
    // The limit is restarted only while it runs; once pageDrawing() has stopped it, a late piece
    // does not bring it back.
    if (m_phase == Phase::CallingPage && m_pageTimeout.isActive())
        m_pageTimeout.start();
}

void SearchRunner::pageDrawing()
{
    if (m_phase == Phase::CallingPage)
        m_pageTimeout.stop();
}

void SearchRunner::start(bool byItself)
{
    const quint64 run = ++m_run;
    m_startedByItself = byItself;
    m_stop = {};
    m_phase = Phase::Fetching;
    m_hooks.setBusy(true);
    m_searchingDelay.start();
    search::ShopQuery query;
    // If the inputs cannot be read, nothing is fetched, and the run ends through the failure
    // message.
    try {
        query = m_hooks.readInputs();
    } catch (const std::exception&) {
        fail();
        return;
    }
    m_hooks.fetch(query, m_stop.get_token(),
                  Later(this, [this, run](const search::SearchOutcome& outcome) { fetched(run, outcome); }));
}

void SearchRunner::fetched(quint64 run, const search::SearchOutcome& outcome)
{
    if (run != m_run || m_phase != Phase::Fetching)
        return;
    m_searchingDelay.stop();
    m_phase = Phase::CallingPage;
    m_status = OutcomeStatus(outcome, m_settingsLocation);
    // Set as soon as the text is handed over, not when the page has answered.
    m_pageShowsFailure = m_status.has_value();
    m_pageTimeout.start();
    m_hooks.writeBody(outcome, Later(this, [this, run](bool ok) { pageAnswered(run, ok); }));
}

void SearchRunner::pageAnswered(quint64 run, bool ok)
{
    if (run != m_run || m_phase != Phase::CallingPage)
        return;
    m_pageTimeout.stop();
    if (!ok) {
        fail();
        return;
    }
    // The cause follows the text, once the page has taken it.
    if (m_status)
        m_hooks.writeStatus(*m_status);
    finish();
}

void SearchRunner::fail()
{
    // Leaving the earlier phase at once makes later answers and timeouts of this run fall through
    // their phase checks while the message is queued or open.
    m_phase = Phase::ShowingFailure;
    m_searchingDelay.stop();
    m_pageTimeout.stop();
    m_hooks.setBusy(false);
    // The message's own event loop must not run inside whatever noticed the failure (a web view's signal).
    QMetaObject::invokeMethod(this, &SearchRunner::showFailure, Qt::QueuedConnection);
}

void SearchRunner::showFailure()
{
    m_hooks.showFailureMessage();
    finish();
}

void SearchRunner::giveUp()
{
    m_stop.request_stop();
    // The phase is left alone; the caller must go on to start() or finish().
    ++m_run;
    m_searchingDelay.stop();
    m_pageTimeout.stop();
}

void SearchRunner::finish()
{
    m_phase = Phase::Idle;
    m_status.reset();
    m_hooks.setBusy(false);
    emit runFinished();
    // The flags are cleared before the new run begins. It counts as started by itself unless the
    // person searched while the failure message was open.
    if (std::exchange(m_triggered, false))
        start(!std::exchange(m_askedMeanwhile, false));
}

} // namespace run
