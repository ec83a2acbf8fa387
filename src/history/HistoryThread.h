#pragma once

#include "history/SearchHistory.h"

#include <QObject>
#include <QPointer>
#include <QThread>

#include <functional>
#include <memory>

namespace history {

// The history on a thread of its own, so that no window waits for the database: jobs run there one after another,
// in the order given, each with the one SearchHistory that lives and dies on that thread. Their results come back
// on the thread of the `receiver` named, through its event loop, unless it is gone by then.
class HistoryThread : public QObject
{
    Q_OBJECT
public:
    explicit HistoryThread(QString path = SearchHistory::DefaultPath(), QObject* parent = nullptr);
    // Lets the jobs given run to their end, then ends the thread.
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
    std::unique_ptr<SearchHistory> m_history;
};

} // namespace history
