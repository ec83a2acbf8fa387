/*
 * Runs searches on a thread of their own. Settings and searches are posted to a worker living
 * there, so they are handled one after another in the order posted, and a change of settings
 * applies to the searches posted after it.
 */
#include "SearchThread.h"

#include "search/ShopPages.h"

namespace run {

class SearchThread::Worker : public QObject
{
public:
    explicit Worker(const search::SearchSettings& settings)
        : search(settings)
    {
    }
    search::ShopSearch search;
};

SearchThread::SearchThread(const search::SearchSettings& settings)
    : m_worker(new Worker(settings))
{
    m_thread.setObjectName(QStringLiteral("search"));
    m_worker->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

SearchThread::~SearchThread()
{
    // Must precede quit(), which takes effect only once the running search returns; wait() would
    // otherwise last as long as that search.
    m_closing.request_stop();
    m_thread.quit();
    m_thread.wait();
}

void SearchThread::setSettings(const search::SearchSettings& settings)
{
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, settings] { worker->search.setSettings(settings); });
}

void SearchThread::start(const search::ShopQuery& query, std::stop_token stop, QObject* context,
                         std::function<void(search::SearchOutcome)> done)
{
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, closing = m_closing.get_token(), query,
                                         stop = std::move(stop), context, done = std::move(done)] {
        // Either the caller or the thread's end stops the search.
        std::stop_source either;
        // A stop requested while the search was still queued fires at once here, so the search
        // begins already stopped.
        const std::stop_callback byCaller(stop, [&] { either.request_stop(); });
        const std::stop_callback byClosing(closing, [&] { either.request_stop(); });
        search::SearchOutcome outcome = worker->search.run(query, either.get_token());
        if (query.page <= 1)
            search::ReadFirstPage(outcome);
        // `done` runs in the thread of `context`, which must live until then.
        QMetaObject::invokeMethod(context, [done, outcome = std::move(outcome)] { done(outcome); });
    });
}

} // namespace run
