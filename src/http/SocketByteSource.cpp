#include "SocketByteSource.h"

#include "http/TcpConnection.h"

#include <QDeadlineTimer>

namespace http {

ByteSource::Wait SocketByteSource::readSome(QByteArray& into, qsizetype atMost, std::chrono::milliseconds timeout)
{
    return m_connection.receive(into, atMost, QDeadlineTimer(timeout), m_stop);
}

} // namespace http
