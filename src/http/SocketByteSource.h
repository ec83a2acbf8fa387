#pragma once

#include "http/ByteSource.h"

#include <QDeadlineTimer>

#include <stop_token>

namespace http {

class TcpConnection;

// The bytes of an open connection. A stop request ends a wait as if the peer had closed; no wait lasts past
// `deadline`.
class SocketByteSource : public ByteSource
{
public:
    SocketByteSource(TcpConnection& connection, std::stop_token stop,
                     QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever))
        : m_connection(connection)
        , m_stop(std::move(stop))
        , m_deadline(deadline)
    {
    }
    Wait readSome(QByteArray& into, qsizetype atMost, std::chrono::milliseconds timeout) override;

private:
    TcpConnection& m_connection;
    std::stop_token m_stop;
    QDeadlineTimer m_deadline;
};

} // namespace http
