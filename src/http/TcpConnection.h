#pragma once

#include "http/ByteSource.h"
#include "http/FetchResult.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHostAddress>

#include <stop_token>

namespace http {

// One TCP connection with blocking waits that are bounded and can be stopped. QTcpSocket offers neither for
// the connect: a waitForConnected that times out gives the connect up, so it cannot be waited for in slices.
class TcpConnection
{
public:
    TcpConnection() = default;
    ~TcpConnection();
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    // Connects to an IPv4 address; None once connected.
    FetchError open(const QHostAddress& address, quint16 port, const QDeadlineTimer& deadline,
                    const std::stop_token& stop);
    void close();
    // Open and not closed by the peer; bytes that arrived while the connection sat idle are dropped.
    bool stillOpen();

    // Sends all of `bytes`; None once they are with the system, Closed when the peer has closed or reset.
    FetchError send(const QByteArray& bytes, const QDeadlineTimer& deadline, const std::stop_token& stop);
    // Appends what arrives before the deadline to `into`, at most `atMost` bytes. A stop counts as a close.
    ByteSource::Wait receive(QByteArray& into, qsizetype atMost, const QDeadlineTimer& deadline,
                             const std::stop_token& stop);

private:
    qintptr m_socket = -1;
};

} // namespace http
