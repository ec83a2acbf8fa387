/*
 * Turns the relative timeout of each read into a deadline that starts running at the call.
 */
#include "SocketByteSource.h"

#include "search/TcpConnection.h"

#include <QDeadlineTimer>

namespace search {

ByteSource::Wait SocketByteSource::readSome(QByteArray& into, qsizetype atMost, std::chrono::milliseconds timeout)
{
    return m_connection.receive(into, atMost, QDeadlineTimer(timeout), m_stop);
}

} // namespace search
