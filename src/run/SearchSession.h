#pragma once

#include "run/PageLoader.h"
#include "run/SearchRunner.h"

#include <QObject>

namespace run {

// What a search and the pages after it need from the window, its page and the search thread.
struct SessionHooks
{
    // Reads the window's inputs; puts the credit range in order in the selectors themselves.
    std::function<search::ShopQuery()> readInputs;
    // One page's search on the search thread; a first page's outcome comes with its shops read (ReadFirstPage).
    std::function<void(const search::ShopQuery&, std::stop_token, std::function<void(search::SearchOutcome)> done)>
        fetch;
    // Hands a search's text to the page's writebody: `pieceTaken` as the page takes each piece of a long one,
    // `done(false)` when it could not take it.
    std::function<void(const QByteArray& text, std::function<void(bool ok)> done, std::function<void()> pieceTaken)>
        writeBody;
    // Hands a later page's new shops to the page's appendbody.
    std::function<void(const QByteArray& text, std::function<void(bool ok)> done)> appendBody;
    std::function<void(const QJsonObject& status)> writeStatus;
    // The failure message, modal: it returns when the user has closed it.
    std::function<void()> showFailureMessage;
    std::function<void(bool busy)> setBusy;
};

// A search and the pages after it, as the window's controls and its page ask for them: one search run at a time,
// the list's further pages on demand, and the rules between the two (a new search ends the loading first; a page
// that goes takes its loading with it; new settings end it). Nothing waits, and nothing here needs a window.
class SearchSession : public QObject
{
    Q_OBJECT
public:
    SearchSession(SessionHooks hooks, const QString& settingsLocation, QObject* parent = nullptr);

    bool isRunning() const { return m_runner.isRunning(); }
    bool isLoading() const { return m_pages.isLoading(); }
    // The page shows why the last search that reached it found nothing.
    bool pageShowsFailure() const { return m_runner.pageShowsFailure(); }
    // The search whose list the page shows.
    const search::ShopQuery& shownQuery() const { return m_shownQuery; }
    void setPageCallTimeout(std::chrono::milliseconds timeout) { m_runner.setPageCallTimeout(timeout); }

public slots:
    // The search button or Enter.
    void search();
    // A document completed: a run now, or one after the run under way.
    void documentComplete();
    // The page's process ended: a call under way will never be answered, and the page comes back empty.
    void pageProcessEnded();
    // Escape: ends the search under way, else the loading; false when there was neither.
    bool escape();
    // The searching strip's 取消.
    void cancelSearch();
    // The settings changed: pages from here on could come from another host or with another key.
    void settingsChanged();
    void loadNext();
    void loadAll();
    void stopLoading();
    void pageTookPiece();
    void pageDrawing();

signals:
    // After every search run: its page call, its failure message, or its cancelling.
    void runFinished();
    // After loading more pages has stopped, for whatever reason.
    void loadingStopped();
    // The page took a search's first page, or a later page's new shops: the texts as the page has them.
    void firstPageShown(const search::ShopQuery& query, const QByteArray& text);
    void laterPageShown(const QByteArray& text);

private:
    RunHooks runHooks();
    PageHooks pageHooks();
    void showFirstPage(const search::SearchOutcome& outcome, std::function<void(bool)> done);

    SessionHooks m_hooks;
    search::ShopQuery m_readQuery;  // the inputs of the run last started
    search::ShopQuery m_shownQuery; // the search the page's list answers
    SearchRunner m_runner;
    PageLoader m_pages;
};

} // namespace run
