#pragma once

#include "http/ByteSource.h"

#include <stop_token>

namespace http {

class TcpConnection;

// The bytes of an open connection. A stop request ends a wait as if the peer had closed.
class SocketByteSource : public ByteSource
{
public:
    SocketByteSource(TcpConnection& connection, std::stop_token stop)
        : m_connection(connection)
        , m_stop(std::move(stop))
    {
    }
    Wait readSome(QByteArray& into, qsizetype atMost, std::chrono::milliseconds timeout) override;

private:
    TcpConnection& m_connection;
    std::stop_token m_stop;
};

} // namespace http
