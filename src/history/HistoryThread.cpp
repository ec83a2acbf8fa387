#include "HistoryThread.h"

#include <QDeadlineTimer>

#include <exception>

namespace history {

HistoryThread::HistoryThread(QString path, HistoryBounds bounds, std::chrono::milliseconds closeWait, QObject* parent)
    : QObject(parent)
    , m_worker(new QObject)
    , m_path(std::move(path))
    , m_bounds(bounds)
    , m_closeWait(closeWait)
{
    m_thread.setObjectName(QStringLiteral("history"));
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

HistoryThread::~HistoryThread()
{
    // The database goes on the thread that opened it, after every job given before.
    QMetaObject::invokeMethod(m_worker, [this] {
        m_history.reset();
        m_thread.quit();
    });
    if (!m_thread.wait(QDeadlineTimer(m_closeWait))) {
        m_interruption->interrupt();
        m_thread.wait();
    }
}

void HistoryThread::post(std::function<void(SearchHistory&)> job)
{
    QMetaObject::invokeMethod(m_worker, [this, job = std::move(job)] {
        if (m_interruption->interrupted())
            return;
        if (!m_history)
            m_history = std::make_unique<SearchHistory>(m_path, m_bounds, m_interruption);
        // No error box from this thread: the job's result is simply not given.
        try {
            job(*m_history);
        } catch (const std::exception& error) {
            qWarning("history: %s", error.what());
        }
    });
}

} // namespace history
