/*
 * Feeds jobs to one worker object through its thread's event loop, which keeps them in order and
 * lets them share a single SearchHistory without a lock.
 */
#include "HistoryThread.h"

namespace history {

HistoryThread::HistoryThread(QString path, QObject* parent)
    : QObject(parent)
    , m_worker(new QObject)
    , m_path(std::move(path))
{
    m_thread.setObjectName(QStringLiteral("history"));
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

// Must not run on the history thread itself: a blocking call queued to the caller's own thread
// never returns.
HistoryThread::~HistoryThread()
{
    // The database goes on the thread that opened it, after every job given before.
    QMetaObject::invokeMethod(
        m_worker, [this] { m_history.reset(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void HistoryThread::post(std::function<void(SearchHistory&)> job)
{
    QMetaObject::invokeMethod(m_worker, [this, job = std::move(job)] {
        if (!m_history)
            m_history = std::make_unique<SearchHistory>(m_path);
        job(*m_history);
    });
}

} // namespace history
