/*
 * Serves scripted replies to real TCP clients from a second thread. The constructor starts that
 * thread and waits for its port; run() owns the sockets and the event loop, cuts incoming bytes
 * into request heads and passes each to answer(), which records it and writes the next reply. One
 * script serves the connections together, in the order their requests arrive. m_mutex guards the
 * recorded requests, which the test's thread reads while the server's thread appends.
 */
#include "ScriptedServer.h"

#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <future>

#include <sys/socket.h>

namespace {

// How often the loop looks at m_stop; the destructor's join waits about this long for an idle
// server.
constexpr int PollMs = 20;

} // namespace

ScriptedServer::ScriptedServer(QList<Reply> script)
    : m_script(std::move(script))
{
    std::promise<quint16> listening;
    auto port = listening.get_future();
    m_thread = std::thread([this, &listening] { run(listening); });
    // Blocks until run() reports its port, so port() is set before the test can use the object.
    m_port = port.get();
}

ScriptedServer::~ScriptedServer()
{
    m_stop = true;
    m_thread.join();
}

QList<ScriptedServer::Request> ScriptedServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

QList<int> ScriptedServer::connections() const
{
    QList<int> connections;
    for (const Request& request : requests())
        connections.append(request.connection);
    return connections;
}

QByteArray CookieLine(const QByteArray& head)
{
    // Splitting at \n leaves the \r on the line, which trimmed() drops. The match is
    // case-sensitive and the first such line wins.
    for (const QByteArray& line : head.split('\n')) {
        if (line.startsWith("Cookie: "))
            return line.trimmed();
    }
    return {};
}

bool ScriptedServer::waitForRequests(qsizetype count, std::chrono::milliseconds limit) const
{
    std::unique_lock lock(m_mutex);
    // The condition is also checked before waiting, so requests that came earlier count.
    return m_requestCame.wait_for(lock, limit, [&] { return m_requests.size() >= count; });
}

void ScriptedServer::run(std::promise<quint16>& listening)
{
    QEventLoop loop; // first: the thread's event dispatcher, which the server's socket notifiers need
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    listening.set_value(server.serverPort());

    // Every connection is served at once: windows that keep theirs open never hold up a newcomer.
    int connections = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // Number, buffer and stall flag belong to one connection: the captures are set once,
            // here, and kept between signals.
            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                             [this, socket, id = ++connections, pending = QByteArray(), stalled = false]() mutable {
                                 pending += socket->readAll();
                                 // One read may bring half a head or several, so the rest stays in
                                 // pending. A request body would be taken for the start of the
                                 // next head.
                                 while (!stalled) {
                                     const auto end = pending.indexOf("\r\n\r\n");
                                     if (end < 0)
                                         return;
                                     const QByteArray head = pending.left(end + 4);
                                     pending.remove(0, end + 4);
                                     stalled = answer(*socket, head, id);
                                 }
                             });
        }
    });
    QTimer stopCheck;
    QObject::connect(&stopCheck, &QTimer::timeout, &loop, [&] {
        if (m_stop)
            loop.quit();
    });
    stopCheck.start(PollMs);
    loop.exec();
}

bool ScriptedServer::answer(QTcpSocket& socket, const QByteArray& head, int connection)
{
    {
        std::lock_guard lock(m_mutex);
        // Recorded before the reply goes out, so a client that has its reply finds its request in
        // requests().
        m_requests.append({head, connection});
    }
    m_requestCame.notify_all();
    if (m_next >= m_script.size())
        return false; // unscripted requests are recorded and left unanswered
    const Reply& reply = m_script.at(m_next++);
    socket.write(reply.bytes);
    if (reply.then == Reply::Then::Reset) {
        // No linger: the close sends a reset instead of ending the stream in order.
        socket.flush();
        // On, with zero seconds. The flush comes first because abort() discards what is still
        // buffered.
        const linger abrupt{1, 0};
        setsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
        socket.abort();
    }
    if (reply.then == Reply::Then::Close) {
        // Connected before the close begins, so a close that completes at once is counted too.
        QObject::connect(&socket, &QTcpSocket::disconnected, [this] { ++m_closes; });
        socket.disconnectFromHost();
    }
    return reply.then == Reply::Then::Stall;
}
