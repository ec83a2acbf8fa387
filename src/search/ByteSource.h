#pragma once

#include <QByteArray>

#include <chrono>

namespace search {

// Where response bytes come from: a socket in use, a byte buffer in tests and fuzzing.
class ByteSource
{
public:
    enum class Wait { Arrived, TimedOut, Closed };

    virtual ~ByteSource() = default;
    // Appends what arrives within `timeout` to `into`: at least one byte when it answers Arrived.
    virtual Wait readSome(QByteArray& into, std::chrono::milliseconds timeout) = 0;
};

} // namespace search
