#include "ScriptedServer.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <future>
#include <memory>

namespace {

constexpr int PollMs = 20;

} // namespace

ScriptedServer::ScriptedServer(QList<Reply> script)
    : m_script(std::move(script))
{
    std::promise<quint16> listening;
    auto port = listening.get_future();
    m_thread = std::thread([this, &listening] { run(listening); });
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

void ScriptedServer::run(std::promise<quint16>& listening)
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    listening.set_value(server.serverPort());

    std::unique_ptr<QTcpSocket> connection;
    int connections = 0;
    QByteArray pending;
    qsizetype next = 0;
    while (!m_stop) {
        if (!connection || connection->state() != QAbstractSocket::ConnectedState) {
            if (!server.waitForNewConnection(PollMs))
                continue;
            connection.reset(server.nextPendingConnection());
            connection->setParent(nullptr);
            ++connections;
            pending.clear();
        }
        connection->waitForReadyRead(PollMs);
        pending += connection->readAll();
        const auto end = pending.indexOf("\r\n\r\n");
        if (end < 0)
            continue;
        {
            std::lock_guard lock(m_mutex);
            m_requests.append({pending.left(end + 4), connections});
        }
        pending.remove(0, end + 4);
        if (next >= m_script.size())
            continue; // unscripted requests are recorded and left unanswered
        const Reply& reply = m_script.at(next++);
        connection->write(reply.bytes);
        connection->waitForBytesWritten(1000);
        if (reply.then == Reply::Then::Close) {
            connection->disconnectFromHost();
            if (connection->state() != QAbstractSocket::UnconnectedState)
                connection->waitForDisconnected(1000);
            connection.reset();
            ++m_closes;
        } else if (reply.then == Reply::Then::Stall) {
            while (!m_stop && connection->state() == QAbstractSocket::ConnectedState)
                connection->waitForReadyRead(PollMs);
            connection.reset();
        }
    }
}
