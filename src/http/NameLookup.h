#pragma once

#include "http/SlicedWait.h"

#include <QHostAddress>
#include <QList>
#include <QString>

#include <functional>

namespace http {

// Finds a host name's addresses; blocks for as long as the system's resolver takes. A test may put its own in.
using Resolver = std::function<QList<QHostAddress>(const QString& name)>;
Resolver SystemResolver();

struct LookupResult
{
    WaitEnd end = WaitEnd::Done;
    QList<QHostAddress> addresses; // when Done
};

// Runs the resolver on a thread of its own and waits for it in slices: the deadline and the stop token end the
// wait. A lookup still running then is left to finish by itself, and its answer is dropped.
LookupResult LookUp(const Resolver& resolver, const QString& name, const QDeadlineTimer& deadline,
                    const std::stop_token& stop);

} // namespace http
