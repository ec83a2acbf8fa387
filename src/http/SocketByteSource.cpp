/*
 * Each read waits until its own timeout or the source's fixed deadline, whichever comes first.
 */
#include "SocketByteSource.h"

#include "http/TcpConnection.h"

#include <algorithm>

namespace http {

ByteSource::Wait SocketByteSource::readSome(QByteArray& into, qsizetype atMost, std::chrono::milliseconds timeout)
{
    return m_connection.receive(into, atMost, std::min(QDeadlineTimer(timeout), m_deadline), m_stop);
}

} // namespace http
