#pragma once

#include "search/ShopPages.h"
#include "search/ShopSearch.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>

#include <functional>
#include <optional>
#include <stop_token>

namespace run {

// What loading more pages needs from the window, its page and the search thread. Every `done` may come at any
// time later: the loader carries on from its own event.
struct PageHooks
{
    // One page's search on the search thread.
    std::function<void(const search::ShopQuery&, std::stop_token, std::function<void(search::SearchOutcome)> done)>
        fetch;
    // Hands a page's new shops (a result text) to the page's appendbody; `done(false)` when it could not take them.
    std::function<void(const QByteArray& text, std::function<void(bool ok)> done)> append;
    // Tells the page how the loading stands.
    std::function<void(const QJsonObject& status)> writeStatus;
};

// The pages after the first of the search the page shows, on demand: the next one, or every one that is left, one
// at a time. Nothing waits: each step is carried on by the answer of the one before it.
class PageLoader : public QObject
{
    Q_OBJECT
public:
    PageLoader(PageHooks hooks, QString settingsLocation, QObject* parent = nullptr);
    ~PageLoader() override;

    bool isLoading() const { return m_loading; }
    // The page now shows this search's first page, read into `pages`: what is loaded from here on belongs to it.
    void showing(const search::ShopQuery& query, search::ShopPages pages);
    // One more page; or every page that is left. A page that failed is asked again, and after it, as many as were
    // asked for when it failed.
    void loadNext() { load(false); }
    void loadAll() { load(true); }
    // 取消, Escape or whatever ends the loading while the list stays: the page in flight is given up, the rows loaded
    // stay, and the page says the loading stopped.
    void cancel();
    // The page is going (a reload, its process gone): the loading ends without a word to it.
    void abandon();
    // The list shown has no more pages to load: a kept one, or one no longer shown.
    void clear();
    // The settings now name another host: the list's pages came from the old one, so none is added to it. The page is
    // told, where more were to be had.
    void endForAnotherHost();

signals:
    // The loading has stopped: every page loaded, a stop rule, a failure, or a cancel.
    void loadingStopped();

private:
    void load(bool all);
    void fetchNext();
    void fetched(quint64 generation, const search::SearchOutcome& outcome);
    void failed(const search::SearchOutcome& outcome);
    void appended(quint64 generation, bool ok);
    void stop(const QJsonObject& status);
    QJsonObject progress(const QString& state) const;
    QJsonObject stoppedBy(const QString& reason, bool inFlight = false) const;

    PageHooks m_hooks;
    QString m_settingsLocation;
    search::ShopQuery m_query;
    std::optional<search::ShopPages> m_pages;
    std::optional<search::PageTaken> m_pending; // the page handed to the page, kept once it has taken it
    bool m_loading = false;
    bool m_all = false;
    bool m_failed = false;    // the last page asked for failed: asking again goes on as before
    quint64 m_generation = 0; // answers for any other generation are stale
    std::stop_source m_stop;
};

} // namespace run
