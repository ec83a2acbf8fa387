#pragma once

#include <QDeadlineTimer>

#include <algorithm>
#include <chrono>
#include <stop_token>

namespace http {

enum class WaitEnd { Done, TimedOut, Stopped };

// How long one blocking wait may last before a stop request is looked at again.
inline constexpr std::chrono::milliseconds WaitSlice{50};

// Calls `waitFor(milliseconds)`, a blocking wait that answers true once what it waits for has happened, in
// slices, so that a stop request ends the wait within one slice.
template <typename WaitFor>
WaitEnd WaitInSlices(const QDeadlineTimer& deadline, const std::stop_token& stop, WaitFor&& waitFor)
{
    for (;;) {
        if (stop.stop_requested())
            return WaitEnd::Stopped;
        const qint64 left = deadline.isForever() ? WaitSlice.count() : deadline.remainingTime();
        const auto slice = std::clamp<qint64>(left, 0, WaitSlice.count());
        if (waitFor(int(slice)))
            return WaitEnd::Done;
        if (deadline.hasExpired())
            return stop.stop_requested() ? WaitEnd::Stopped : WaitEnd::TimedOut;
    }
}

} // namespace http
