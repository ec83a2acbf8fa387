#pragma once

#include "search/ShopSearch.h"

#include <QJsonObject>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>

namespace run {

inline constexpr std::chrono::milliseconds PageCallTimeout{10000};
// A search that ends sooner than this never shows its searching state, so a fast one does not flicker.
inline constexpr std::chrono::milliseconds SearchingDelay{150};

// What a run needs from the window, its page and the search thread. Every `done` may be called at any time
// later, from any callback: the runner carries on from its own event, never inside the caller's.
struct RunHooks
{
    // Reads the window's inputs; puts the credit range in order in the selectors themselves.
    std::function<search::ShopQuery()> readInputs;
    std::function<void(const search::ShopQuery&, std::stop_token, std::function<void(search::SearchOutcome)> done)>
        fetch;
    // Hands the outcome's text to the page's writebody; `done(false)` when the page could not take it.
    std::function<void(const search::SearchOutcome& outcome, std::function<void(bool ok)> done)> writeBody;
    // Tells the page a status (searching, cancelled, a failure's cause), where the page cares to listen.
    std::function<void(const QJsonObject& status)> writeStatus;
    // The failure message, modal: it returns when the user has closed it.
    std::function<void()> showFailureMessage;
    std::function<void(bool busy)> setBusy;
};

// One search run at a time, as a small state machine: inputs read, fetch on the search thread, page call with a
// time limit, done. Nothing in it waits: each step is carried on by the answer of the one before it.
class SearchRunner : public QObject
{
    Q_OBJECT
public:
    SearchRunner(RunHooks hooks, QString settingsLocation, QObject* parent = nullptr);
    ~SearchRunner() override;

    bool isRunning() const { return m_phase != Phase::Idle; }
    // The page shows why the last search that reached it found nothing (a cancelled one leaves it so).
    bool pageShowsFailure() const { return m_pageShowsFailure; }
    void setPageCallTimeout(std::chrono::milliseconds timeout) { m_pageTimeout.setInterval(timeout); }
    // The run under way (or the last) was started by a document that completed, not by the person.
    bool startedByItself() const { return m_startedByItself; }

    // The search button or Enter: a run under way is given up, and a new one starts with the inputs as they are.
    void search();
    // A document completed: a run now, or one after the run under way (one for any number of triggers).
    void trigger();
    // Escape: the run under way ends, hands nothing to the page, and the page says it was cancelled.
    void cancel();
    // The page's process ended: a page call under way will never be answered.
    void pageProcessEnded();
    // The page has taken a piece of a long text: it answers, so the page-call limit starts again for the rest.
    void pageTookPiece();
    // The page has the text of the call under way and is drawing it: however long that takes, it is no failure, so
    // the page-call limit no longer runs (the page's process is still watched).
    void pageDrawing();

signals:
    // A run has ended: its page call done, its failure message closed, or cancelled.
    void runFinished();

private:
    enum class Phase { Idle, Fetching, CallingPage, ShowingFailure };

    void start(bool byItself);
    void fetched(quint64 run, const search::SearchOutcome& outcome);
    void pageAnswered(quint64 run, bool ok);
    void fail();
    void showFailure();
    void giveUp();
    void finish();

    RunHooks m_hooks;
    QString m_settingsLocation;
    Phase m_phase = Phase::Idle;
    quint64 m_run = 0; // answers for any other run than this are stale
    std::stop_source m_stop;
    std::optional<QJsonObject> m_status; // told to the page once writebody has taken the text
    bool m_triggered = false;
    bool m_askedMeanwhile = false; // the person searched while the failure message was open
    bool m_startedByItself = false;
    bool m_pageShowsFailure = false;
    QTimer m_searchingDelay;
    QTimer m_pageTimeout;
};

} // namespace run
