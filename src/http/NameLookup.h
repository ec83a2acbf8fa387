#pragma once

#include "http/SlicedWait.h"

#include <QHostAddress>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace http {

// Finds a host name's addresses; blocks for as long as the system's resolver takes. A test may put its own in.
using Resolver = std::function<QList<QHostAddress>(const QString& name)>;
Resolver SystemResolver();

struct LookupResult
{
    WaitEnd end = WaitEnd::Done;
    QList<QHostAddress> addresses; // when Done
};

// One client's name lookups, one at a time. Each runs the resolver on a thread of its own and is waited for in
// slices, so that the deadline and the stop token end the wait. A lookup still running then is left to finish by
// itself; the next lookup waits for it (within its own deadline) before it starts one more, so a silent name server
// never piles up threads.
class NameLookups
{
public:
    explicit NameLookups(Resolver resolver);
    ~NameLookups();
    NameLookups(const NameLookups&) = delete;
    NameLookups& operator=(const NameLookups&) = delete;

    void setResolver(Resolver resolver) { m_resolver = std::move(resolver); }
    LookupResult find(const QString& name, const QDeadlineTimer& deadline, const std::stop_token& stop);

private:
    struct Lookup;

    Resolver m_resolver;
    std::shared_ptr<Lookup> m_last; // the lookup started last: running, or done
};

} // namespace http
