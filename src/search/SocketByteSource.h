#pragma once

#include "search/ByteSource.h"

class QTcpSocket;

namespace search {

// The bytes of a connected socket, read with the socket's blocking waits.
class SocketByteSource : public ByteSource
{
public:
    explicit SocketByteSource(QTcpSocket& socket)
        : m_socket(socket)
    {
    }
    Wait readSome(QByteArray& into, qsizetype atMost, std::chrono::milliseconds timeout) override;

private:
    QTcpSocket& m_socket;
};

} // namespace search
