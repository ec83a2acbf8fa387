#pragma once

#include <QtGlobal>

namespace http {

// Sees a body as it arrives, for work that can start before its last byte: told only once the body's buffer is
// as large as the body may grow, so the bytes never move while it is watched.
class BodyWatcher
{
public:
    virtual ~BodyWatcher() = default;
    // The body's first `size` bytes lie at `body`, the same place at every call; they change no more, and the
    // watcher may rewrite them in place until ended().
    virtual void arrived(char* body, qsizetype size) = 0;
    // The reading of the body ended, whole or not: once this returns, the watcher touches the body no more.
    virtual void ended() = 0;
};

} // namespace http
