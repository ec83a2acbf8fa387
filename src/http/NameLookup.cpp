/*
 * Runs a blocking resolver on a detached thread and waits for it through a shared, mutex-guarded
 * record, which outlives a caller that gives up early.
 */
#include "NameLookup.h"

#include <QHostInfo>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace http {

// What a lookup's thread and its waiters share; whichever leaves last frees it.
struct NameLookups::Lookup
{
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    QList<QHostAddress> addresses;

    WaitEnd wait(const QDeadlineTimer& deadline, const std::stop_token& stop)
    {
        std::unique_lock lock(mutex);
        return WaitInSlices(deadline, stop, [&](int milliseconds) {
            // Testing done catches an answer that came before the wait began.
            return answered.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return done; });
        });
    }
};

Resolver SystemResolver()
{
    // A failed lookup gives an empty list, and still ends as Done.
    return [](const QString& name) { return QHostInfo::fromName(name).addresses(); };
}

NameLookups::NameLookups(Resolver resolver)
    : m_resolver(std::move(resolver))
{
}

NameLookups::~NameLookups() = default;

LookupResult NameLookups::find(const QString& name, const QDeadlineTimer& deadline, const std::stop_token& stop)
{
    // Both waits share one deadline: of 10 seconds, 7 spent here leave 3 for the new lookup.
    if (m_last) {
        if (const WaitEnd end = m_last->wait(deadline, stop); end != WaitEnd::Done)
            return {end, {}};
    }
    m_last = std::make_shared<Lookup>();
    // Captures copies, never this, since the thread may outlive the object.
    std::thread([lookup = m_last, resolver = m_resolver, name] {
        // Resolved before locking, because a waiter needs the mutex to return from each slice.
        QList<QHostAddress> addresses = resolver(name);
        const std::lock_guard lock(lookup->mutex);
        lookup->addresses = std::move(addresses);
        lookup->done = true;
        lookup->answered.notify_all();
    }).detach();
    const WaitEnd end = m_last->wait(deadline, stop);
    if (end != WaitEnd::Done)
        return {end, {}};
    const std::lock_guard lock(m_last->mutex);
    return {end, m_last->addresses};
}

} // namespace http
