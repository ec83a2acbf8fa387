#pragma once

#include "history/KeptSearch.h"
#include "history/ShopChanges.h"
#include "run/PageLoader.h"
#include "run/SearchRunner.h"
#include "run/ShownList.h"

#include <QObject>

namespace run {

// What a search and the pages after it need from the window, its page and the search thread.
struct SessionHooks
{
    // Reads the window's inputs; puts the credit range in order in the selectors themselves.
    std::function<search::ShopQuery()> readInputs;
    // Puts a search's inputs into the window's controls.
    std::function<void(const search::ShopQuery&)> showInputs;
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

// What the session asks of the searches kept; every answer may come at any time later. Empty where nothing is kept.
struct KeptHooks
{
    using Compared = std::function<void(std::optional<history::Comparison>)>;
    // A list the page took, and a later page's new shops: kept, and compared with an earlier search.
    std::function<void(const history::SearchInputs&, bool startup, const QByteArray& text, Compared)> firstPageShown;
    std::function<void(const QByteArray& text, Compared)> laterPageShown;
    // The page no longer shows that search.
    std::function<void()> leaveShown;
    std::function<void(std::function<void(QList<history::SearchSummary>)>)> list;
    std::function<void(qint64 id, std::function<void(std::optional<history::KeptSearch>)>)> load;
    std::function<void(qint64 id, std::function<void()> forgotten)> forget;
};

// What the page shows and how it got there: one search run at a time, the list's further pages on demand, the searches
// kept and a kept list shown from them, and the rules between them (a new search ends the loading first; a page that
// goes takes its loading with it; new settings end it; a kept list loads no pages and is searched only when asked).
// Nothing waits, and nothing here needs a window.
class SearchSession : public QObject
{
    Q_OBJECT
public:
    SearchSession(SessionHooks hooks, const QString& settingsLocation, KeptHooks kept = {}, QObject* parent = nullptr);

    bool isRunning() const { return m_runner.isRunning(); }
    bool isLoading() const { return m_pages.isLoading(); }
    // The list the page shows, live or kept.
    const ShownList& shown() const { return m_shown; }
    void setPageCallTimeout(std::chrono::milliseconds timeout) { m_runner.setPageCallTimeout(timeout); }

public slots:
    // The search button or Enter.
    void search();
    // A search with what the page's figure inputs ask (Enter in them); they hold for the searches after it.
    void searchWith(const search::ShopQuery& figures);
    // A document completed: a run now, or one after the run under way.
    void documentComplete();
    // The page's process ended: a call under way will never be answered, and the page comes back empty.
    void pageProcessEnded();
    // Escape: ends the search under way, else the loading; false when there was neither.
    bool escape();
    // The searching strip's 取消.
    void cancelSearch();
    // The settings changed: pages from here on could come with another key, or from another host (`newHost`), whose
    // pages are never added to the list shown.
    void settingsChanged(bool newHost);
    // The person saved a host or a key: a live list that shows why its search failed is searched again.
    void settingsSaved();
    void loadNext();
    void loadAll();
    void stopLoading();
    void pageTookPiece();
    void pageDrawing();

    // The searches kept take the list's place; the search under way and the loading end.
    void listKept();
    // A kept list, shown at once from the history with no request.
    void showKept(qint64 id);
    void forgetKept(qint64 id);
    // The list shown searched again: a kept one with its own inputs, put back into the window.
    void searchAgain();
    // The page shows the list it showed before the searches kept again: it loads on as before.
    void historyLeft();

signals:
    // After every search run: its page call, its failure message, or its cancelling.
    void runFinished();
    // After loading more pages has stopped, for whatever reason.
    void loadingStopped();

private:
    RunHooks runHooks();
    PageHooks pageHooks();
    void showFirstPage(const search::SearchOutcome& outcome, std::function<void(bool)> done);
    void firstPageTaken(quint64 generation, const ShownList& shown, const QByteArray& text);
    void showKeptList(quint64 generation, qint64 id, const std::optional<history::KeptSearch>& kept);
    quint64 leaveShown();
    KeptHooks::Compared tellChanges();

    SessionHooks m_hooks;
    KeptHooks m_kept;
    search::ShopQuery m_readQuery; // the inputs of the run last started
    search::ShopQuery m_figures;   // what the page's figure inputs ask of every search
    ShownList m_shown;
    bool m_listingKept = false;    // the page shows the searches kept over its list
    quint64 m_shownGeneration = 0; // answers about anything the page showed before are stale
    SearchRunner m_runner;
    PageLoader m_pages;
};

} // namespace run
