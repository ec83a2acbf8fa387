#include "NameLookup.h"

#include <QHostInfo>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace http {
namespace {

// What the lookup's thread and the waiting caller share; whichever leaves last frees it.
struct Shared
{
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    QList<QHostAddress> addresses;
};

} // namespace

Resolver SystemResolver()
{
    return [](const QString& name) { return QHostInfo::fromName(name).addresses(); };
}

LookupResult LookUp(const Resolver& resolver, const QString& name, const QDeadlineTimer& deadline,
                    const std::stop_token& stop)
{
    auto shared = std::make_shared<Shared>();
    std::thread([shared, resolver, name] {
        QList<QHostAddress> addresses = resolver(name);
        const std::lock_guard lock(shared->mutex);
        shared->addresses = std::move(addresses);
        shared->done = true;
        shared->answered.notify_all();
    }).detach();

    std::unique_lock lock(shared->mutex);
    const WaitEnd end = WaitInSlices(deadline, stop, [&](int milliseconds) {
        return shared->answered.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return shared->done; });
    });
    return {end, end == WaitEnd::Done ? shared->addresses : QList<QHostAddress>()};
}

} // namespace http
