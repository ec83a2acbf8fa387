#pragma once

#include "history/SearchHistory.h"

#include <QObject>
#include <QPointer>
#include <QThread>

#include <chrono>
#include <functional>
#include <memory>

namespace history {

// How long closing waits for the jobs given before it cuts them.
inline constexpr std::chrono::milliseconds CloseWait{500};

// The history on a thread of its own, so that no window waits for the database: jobs run there one after another,
// in the order given, each with the one SearchHistory that lives and dies on that thread. Their results come back
// on the thread of the `receiver` named, through its event loop, unless it is gone by then. A job that throws gives
// no result.
class HistoryThread : public QObject
{
    Q_OBJECT
public:
    explicit HistoryThread(QString path = SearchHistory::DefaultPath(), HistoryBounds bounds = {},
                           std::chrono::milliseconds closeWait = CloseWait, QObject* parent = nullptr);
    // Lets the jobs given run to their end for at most `closeWait`; past it, the job under way is cut (at most its
    // search is lost) and the rest are dropped. Then the thread ends.
    ~HistoryThread() override;

    template <typename Result>
    void run(std::function<Result(SearchHistory&)> job, QObject* receiver, std::function<void(Result)> done)
    {
        post([job = std::move(job), receiver = QPointer(receiver), done = std::move(done)](SearchHistory& kept) {
            auto result = std::make_shared<Result>(job(kept));
            if (receiver)
                QMetaObject::invokeMethod(receiver.data(), [receiver, done, result] {
                    if (receiver)
                        done(std::move(*result));
                });
        });
    }
    // A job whose end nobody waits for.
    void post(std::function<void(SearchHistory&)> job);

private:
    QThread m_thread;
    QObject* m_worker; // lives on m_thread; the history is made there with the first job
    QString m_path;
    HistoryBounds m_bounds;
    std::chrono::milliseconds m_closeWait;
    std::shared_ptr<HistoryInterruption> m_interruption = std::make_shared<HistoryInterruption>();
    std::unique_ptr<SearchHistory> m_history;
};

} // namespace history
