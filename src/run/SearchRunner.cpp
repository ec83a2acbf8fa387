#include "SearchRunner.h"

#include "run/RunStatus.h"

#include <QPointer>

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
    if (m_phase == Phase::ShowingFailure) {
        m_triggered = true;
        return;
    }
    if (isRunning())
        giveUp();
    start();
}

void SearchRunner::trigger()
{
    if (isRunning())
        m_triggered = true;
    else
        start();
}

void SearchRunner::cancel()
{
    if (m_phase != Phase::Fetching && m_phase != Phase::CallingPage)
        return;
    giveUp();
    m_triggered = false;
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
    if (m_phase == Phase::CallingPage && m_pageTimeout.isActive())
        m_pageTimeout.start();
}

void SearchRunner::pageDrawing()
{
    if (m_phase == Phase::CallingPage)
        m_pageTimeout.stop();
}

void SearchRunner::start()
{
    const quint64 run = ++m_run;
    m_stop = {};
    m_phase = Phase::Fetching;
    m_hooks.setBusy(true);
    m_searchingDelay.start();
    search::ShopQuery query;
    try {
        query = m_hooks.readInputs();
    } catch (const std::exception&) {
        fail();
        return;
    }
    m_hooks.fetch(query, m_stop.get_token(), [self = QPointer(this), run](search::SearchOutcome outcome) {
        if (self)
            QMetaObject::invokeMethod(
                self.data(),
                [runner = self.data(), run, outcome = std::move(outcome)] { runner->fetched(run, outcome); },
                Qt::QueuedConnection);
    });
}

void SearchRunner::fetched(quint64 run, const search::SearchOutcome& outcome)
{
    if (run != m_run || m_phase != Phase::Fetching)
        return;
    m_searchingDelay.stop();
    m_phase = Phase::CallingPage;
    m_status = OutcomeStatus(outcome, m_settingsLocation);
    m_pageShowsFailure = m_status.has_value();
    m_pageTimeout.start();
    m_hooks.writeBody(outcome.text, [self = QPointer(this), run](bool ok) {
        // Carried on from an event of our own: a run never goes on inside the page's callback.
        if (self)
            QMetaObject::invokeMethod(
                self.data(), [runner = self.data(), run, ok] { runner->pageAnswered(run, ok); }, Qt::QueuedConnection);
    });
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
    if (m_status)
        m_hooks.writeStatus(*m_status);
    finish();
}

void SearchRunner::fail()
{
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
    if (std::exchange(m_triggered, false))
        start();
}

} // namespace run
