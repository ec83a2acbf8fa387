#include "SocketByteSource.h"

#include <QTcpSocket>

namespace search {
namespace {

void appendAvailable(QTcpSocket& socket, QByteArray& into)
{
    const qint64 available = socket.bytesAvailable();
    const qsizetype old = into.size();
    into.resize(old + available);
    const qint64 read = socket.read(into.data() + old, available);
    into.resize(old + std::max<qint64>(read, 0));
}

} // namespace

ByteSource::Wait SocketByteSource::readSome(QByteArray& into, std::chrono::milliseconds timeout)
{
    if (m_socket.bytesAvailable() == 0) {
        if (m_socket.state() != QAbstractSocket::ConnectedState)
            return Wait::Closed;
        if (!m_socket.waitForReadyRead(int(timeout.count())) && m_socket.bytesAvailable() == 0) {
            const bool open = m_socket.state() == QAbstractSocket::ConnectedState;
            return open && m_socket.error() == QAbstractSocket::SocketTimeoutError ? Wait::TimedOut : Wait::Closed;
        }
    }
    appendAvailable(m_socket, into);
    return Wait::Arrived;
}

} // namespace search
