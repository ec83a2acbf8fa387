#pragma once

#include "search/SearchSettings.h"
#include "search/ShopSearch.h"

#include <QThread>

#include <chrono>
#include <functional>
#include <stop_token>

namespace run {

// The searches' own thread. It owns the one HTTP client for as long as it lives, so every search goes out on the
// same kept connection with the same cookies, one after another.
class SearchThread
{
public:
    explicit SearchThread(const search::SearchSettings& settings);
    // Stops the search under way and waits for the thread: no `done` is called after this.
    ~SearchThread();
    SearchThread(const SearchThread&) = delete;
    SearchThread& operator=(const SearchThread&) = delete;

    // Settings for the searches asked for after this call.
    void setSettings(const search::SearchSettings& settings);
    // Runs the search after those already asked for; `done` is called on `context`'s thread. `context` must
    // outlive this object; a call still on its way when `context` is deleted is dropped.
    void start(const search::ShopQuery& query, std::stop_token stop, QObject* context,
               std::function<void(search::SearchOutcome)> done);

private:
    class Worker;

    QThread m_thread;
    Worker* m_worker; // lives on m_thread and is deleted there
    std::stop_source m_closing;
};

} // namespace run
