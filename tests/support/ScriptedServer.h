#pragma once

#include <QByteArray>
#include <QList>

class QTcpSocket;

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

// The Cookie line of a request head, as sent; empty when there is none.
QByteArray CookieLine(const QByteArray& head);

// A server on 127.0.0.1, on a thread of its own, that answers each request with the next scripted reply
// and records the exact bytes of every request head and the connection it came on.
class ScriptedServer
{
public:
    struct Reply
    {
        enum class Then { Keep, Close, Reset, Stall };
        QByteArray bytes;
        Then then = Then::Keep;
    };
    struct Request
    {
        QByteArray head;
        int connection = 0; // 1 for the first connection accepted, and so on
    };

    explicit ScriptedServer(QList<Reply> script);
    ~ScriptedServer();

    quint16 port() const { return m_port; }
    QList<Request> requests() const;
    // The connection of each request, in order: {1, 1, 2} for two requests on the first connection, one on the next.
    QList<int> connections() const;
    // Waits until `count` requests have come, or `limit` has passed; says whether they came.
    bool waitForRequests(qsizetype count, std::chrono::milliseconds limit) const;
    // How many connections the server has closed after a Close reply, once the close is complete.
    int closes() const { return m_closes; }

private:
    void run(std::promise<quint16>& listening);
    // Records one request and sends the next scripted reply; says whether the connection now stalls.
    bool answer(QTcpSocket& socket, const QByteArray& head, int connection);

    QList<Reply> m_script;
    qsizetype m_next = 0; // the script's next reply, whichever connection asks
    quint16 m_port = 0;
    std::atomic<bool> m_stop = false;
    std::atomic<int> m_closes = 0;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_requestCame;
    QList<Request> m_requests;
    std::thread m_thread;
};
