#pragma once

#include <QByteArray>
#include <QList>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

// A server on 127.0.0.1, on a thread of its own, that answers each request with the next scripted reply
// and records the exact bytes of every request head and the connection it came on.
class ScriptedServer
{
public:
    struct Reply
    {
        enum class Then { Keep, Close, Stall };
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
    // How many connections the server has closed after a Close reply, once the close is complete.
    int closes() const { return m_closes; }

private:
    void run(std::promise<quint16>& listening);

    QList<Reply> m_script;
    quint16 m_port = 0;
    std::atomic<bool> m_stop = false;
    std::atomic<int> m_closes = 0;
    mutable std::mutex m_mutex;
    QList<Request> m_requests;
    std::thread m_thread;
};
