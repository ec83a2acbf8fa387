#pragma once

#include <QByteArray>

#include <chrono>

namespace http {

// Where response bytes come from: a socket in use, a byte buffer in tests and fuzzing.
class ByteSource
{
public:
    enum class Wait { Arrived, TimedOut, Closed };

    virtual ~ByteSource() = default;
    // Appends what arrives within `timeout` to `into`, at most `atMost` bytes: at least one when it answers Arrived.
    virtual Wait readSome(QByteArray& into, qsizetype atMost, std::chrono::milliseconds timeout) = 0;
};

} // namespace http
