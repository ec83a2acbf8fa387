/*
 * Drives one non-blocking IPv4 socket through connect, send and receive, doing its waiting in
 * short polls so that a stop request or a deadline can end it. Small wrappers give the Windows and
 * POSIX calls one shape, and the methods below them are common to both. The handle in m_socket is
 * shared state: open replaces it, close clears it, and the rest use it as it stands. A failed open
 * leaves the handle in place until the next open, close or the destructor releases it.
 */
#include "TcpConnection.h"

#include "http/SlicedWait.h"

#include <algorithm>

#if defined(Q_OS_WIN)
#include <winsock2.h>
#include <ws2tcpip.h>
using ssize_t = int;
#else
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace http {
namespace {

#if defined(Q_OS_WIN)
using Socket = SOCKET;
constexpr int NoSignal = 0;
int lastError()
{
    return WSAGetLastError();
}
bool wouldBlock(int error)
{
    return error == WSAEWOULDBLOCK || error == WSAEINPROGRESS;
}
bool refused(int error)
{
    return error == WSAECONNREFUSED;
}
int pollOne(Socket socket, short events, int ms, short* returned)
{
    WSAPOLLFD entry{socket, events, 0};
    const int ready = WSAPoll(&entry, 1, ms);
    *returned = entry.revents;
    return ready;
}
void closeSocket(Socket socket)
{
    closesocket(socket);
}
Socket newSocket()
{
    const Socket socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    u_long nonBlocking = 1;
    // Must come before connect, which would otherwise block past the deadline and any stop
    // request.
    if (socket != INVALID_SOCKET)
        ioctlsocket(socket, FIONBIO, &nonBlocking);
    return socket;
}
constexpr Socket NoSocket = INVALID_SOCKET;
#else
using Socket = int;
constexpr int NoSignal = MSG_NOSIGNAL; // a peer that has gone must not end the program
int lastError()
{
    return errno;
}
bool wouldBlock(int error)
{
    // EINTR belongs here too: an interrupted send or recv is tried again after a poll, and an
    // interrupted connect goes on by itself.
    return error == EAGAIN || error == EWOULDBLOCK || error == EINPROGRESS || error == EINTR;
}
bool refused(int error)
{
    return error == ECONNREFUSED;
}
int pollOne(Socket socket, short events, int ms, short* returned)
{
    pollfd entry{socket, events, 0};
    const int ready = ::poll(&entry, 1, ms);
    *returned = entry.revents;
    return ready;
}
void closeSocket(Socket socket)
{
    ::close(socket);
}
Socket newSocket()
{
    return ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
}
constexpr Socket NoSocket = -1;
#endif

// True once the socket is ready for `events` or has failed.
bool ready(Socket socket, short events, int ms)
{
    short returned = 0;
    const int count = pollOne(socket, events, ms, &returned);
    // poll reports errors and hang-ups unasked, so a failed socket counts as ready and the next
    // call on it gives the reason. A failed poll counts as not ready, and the sliced wait goes
    // round again.
    return count > 0 && returned != 0;
}

Socket native(qintptr socket)
{
    return Socket(socket);
}

} // namespace

TcpConnection::~TcpConnection()
{
    close();
}

void TcpConnection::close()
{
    if (m_socket != qintptr(NoSocket))
        closeSocket(native(m_socket));
    // Cleared so that a second close cannot hit a handle number the system has since given out
    // again.
    m_socket = qintptr(NoSocket);
}

FetchError TcpConnection::open(const QHostAddress& address, quint16 port, const QDeadlineTimer& deadline,
                               const std::stop_token& stop)
{
    close();
    const Socket socket = newSocket();
    if (socket == NoSocket)
        return FetchError::Connect;
    // Kept before connecting, so that close can release the socket whichever return is taken
    // below.
    m_socket = qintptr(socket);

    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    peer.sin_addr.s_addr = htonl(address.toIPv4Address());
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
        if (const int error = lastError(); !wouldBlock(error))
            return refused(error) ? FetchError::Refused : FetchError::Connect;
        const WaitEnd waited = WaitInSlices(deadline, stop, [&](int ms) { return ready(socket, POLLOUT, ms); });
        if (waited != WaitEnd::Done)
            return waited == WaitEnd::Stopped ? FetchError::Cancelled : FetchError::ConnectTimedOut;
        int error = 0;
        socklen_t length = sizeof error;
        // Writable means only that the connect has ended; SO_ERROR tells whether it succeeded.
        getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length);
        if (error != 0)
            return refused(error) ? FetchError::Refused : FetchError::Connect;
    }
    return FetchError::None;
}

bool TcpConnection::stillOpen()
{
    if (m_socket == qintptr(NoSocket))
        return false;
    char stray[4096];
    // A wait of 0 ms only looks. A peer's close also shows as readable, and recv then returns 0.
    while (ready(native(m_socket), POLLIN, 0)) {
        const ssize_t got = ::recv(native(m_socket), stray, sizeof stray, 0);
        if (got <= 0 && !(got < 0 && wouldBlock(lastError())))
            return false;
        if (got < 0)
            break;
    }
    return true;
}

FetchError TcpConnection::send(const QByteArray& bytes, const QDeadlineTimer& deadline, const std::stop_token& stop)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const WaitEnd waited =
            WaitInSlices(deadline, stop, [&](int ms) { return ready(native(m_socket), POLLOUT, ms); });
        if (waited != WaitEnd::Done)
            return waited == WaitEnd::Stopped ? FetchError::Cancelled : FetchError::TimedOut;
        const ssize_t put = ::send(native(m_socket), bytes.constData() + sent, int(bytes.size() - sent), NoSignal);
        // A peer that will not take the request has closed or reset the connection.
        if (put < 0 && !wouldBlock(lastError()))
            return FetchError::Closed;
        // The system may take only part: of 100 bytes it takes 60, and the next round sends from
        // 60. A would-block result of -1 counts as 0.
        sent += std::max<ssize_t>(put, 0);
    }
    return FetchError::None;
}

ByteSource::Wait TcpConnection::receive(QByteArray& into, qsizetype atMost, const QDeadlineTimer& deadline,
                                        const std::stop_token& stop)
{
    constexpr qsizetype MinimumRead = 64 * 1024;
    for (;;) {
        // Looked at before every read, not only while waiting: a server that never runs dry would otherwise hold
        // a stopped fetch for as long as it sends.
        if (stop.stop_requested())
            return ByteSource::Wait::Closed;
        // Likewise the time limit: a flood of small pieces never waits, and would otherwise never time out.
        if (deadline.hasExpired())
            return ByteSource::Wait::TimedOut;
        // Straight from the kernel into the caller's buffer, as much as it has room for: a large body is never
        // copied twice.
        const qsizetype old = into.size();
        // An empty buffer without room asks for 64 KiB; one holding 200 KiB with room for 1024
        // asks for 824, both capped by atMost.
        const qsizetype wanted = std::min(atMost, std::max(MinimumRead, into.capacity() - old));
        into.resize(old + wanted);
        const ssize_t got = ::recv(native(m_socket), into.data() + old, int(wanted), 0);
        // Cuts off the unfilled tail; after a failed recv the buffer is back at its old size.
        into.resize(old + std::max<qsizetype>(got, 0));
        if (got > 0)
            return ByteSource::Wait::Arrived;
        // Zero is the peer's orderly close and sets no error, so it is tested before lastError is
        // asked.
        if (got == 0 || !wouldBlock(lastError()))
            return ByteSource::Wait::Closed;
        const WaitEnd waited =
            WaitInSlices(deadline, stop, [&](int ms) { return ready(native(m_socket), POLLIN, ms); });
        if (waited == WaitEnd::Stopped)
            return ByteSource::Wait::Closed;
        if (waited == WaitEnd::TimedOut)
            return ByteSource::Wait::TimedOut;
    }
}

} // namespace http
