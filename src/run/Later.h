#pragma once

#include <QMetaObject>
#include <QPointer>

namespace run {

// Wraps `call` so that it is carried on from an event of `owner`'s own, for as long as the owner lives, whenever and
// wherever the wrapper is called: a step never runs inside the callback of whoever answered it.
template <typename Owner, typename Call> auto Later(Owner* owner, Call call)
{
    return [self = QPointer<Owner>(owner), call = std::move(call)](auto&&... answer) {
        if (self)
            QMetaObject::invokeMethod(
                self.data(), [call, answer...] { call(answer...); }, Qt::QueuedConnection);
    };
}

} // namespace run
