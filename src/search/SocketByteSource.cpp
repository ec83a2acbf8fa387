#include "SocketByteSource.h"

#include <QDeadlineTimer>
#include <QTcpSocket>

namespace search {
namespace {

constexpr qint64 MinimumRead = 64 * 1024;

// Reads what the kernel holds straight into `into`; false when the peer has closed.
bool appendAvailable(QTcpSocket& socket, QByteArray& into, qsizetype atMost)
{
    const qint64 wanted = std::min<qint64>(std::max(socket.bytesAvailable(), MinimumRead), atMost);
    const qsizetype old = into.size();
    into.resize(old + wanted);
    const qint64 read = socket.read(into.data() + old, wanted);
    into.resize(old + std::max<qint64>(read, 0));
    return read > 0 || socket.state() == QAbstractSocket::ConnectedState;
}

} // namespace

ByteSource::Wait SocketByteSource::readSome(QByteArray& into, qsizetype atMost, std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    for (;;) {
        if (m_socket.state() != QAbstractSocket::ConnectedState)
            return Wait::Closed;
        if (!m_socket.waitForReadyRead(int(deadline.remainingTime())))
            return m_socket.state() == QAbstractSocket::ConnectedState ? Wait::TimedOut : Wait::Closed;
        const qsizetype before = into.size();
        if (!appendAvailable(m_socket, into, atMost))
            return Wait::Closed;
        if (into.size() > before)
            return Wait::Arrived;
    }
}

} // namespace search
