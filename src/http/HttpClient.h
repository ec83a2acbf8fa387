#pragma once

#include "http/BodyWatcher.h"
#include "http/CookieStore.h"
#include "http/Endpoint.h"
#include "http/FetchResult.h"
#include "http/NameLookup.h"
#include "http/TcpConnection.h"

#include <QByteArray>
#include <QDeadlineTimer>

#include <chrono>
#include <stop_token>

namespace http {

// A small HTTP/1.1 client for GET: fixed headers, one kept connection, cookies in memory, no redirects.
class HttpClient
{
public:
    static constexpr qsizetype DefaultBodyLimit = 64 * 1024 * 1024;
    static constexpr std::chrono::milliseconds DefaultReadTimeout{10000};

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Bounds every wait for response data, and the connect as well.
    void setReadTimeout(std::chrono::milliseconds timeout) { m_readTimeout = timeout; }
    std::chrono::milliseconds readTimeout() const { return m_readTimeout; }
    // Who finds a host name's addresses: the system's resolver unless a test puts its own in.
    void setResolver(Resolver resolver) { m_lookups.setResolver(std::move(resolver)); }

    // Sends the target (path and query) unchanged, and answers with the body of a 2xx response. A request that a
    // kept connection's close or reset met before any byte of an answer is sent once more on a new connection. A
    // stop request ends every wait within a slice of WaitSlice, and every read, and the fetch as Cancelled. No wait
    // lasts past `deadline`, the fetch's time in all; a fetch that it ends is OutOfTime. `watcher`, where given,
    // sees the body of a 2xx answer as it arrives, and is done with it before this returns.
    FetchResult get(const Endpoint& endpoint, const QByteArray& target, const std::stop_token& stop = {},
                    QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever), BodyWatcher* watcher = nullptr);
    // Closes the kept connection and drops every cookie, as for a client that starts afresh.
    void forget();

private:
    // One request and its answer.
    struct Exchange
    {
        FetchResult result;
        bool onKeptConnection = false; // sent on a connection kept from an earlier fetch
        bool answered = false;         // any byte of an answer came
        bool cutByWait = false;        // the body ended where a wait ran out
    };

    FetchError connectTo(const Endpoint& endpoint, const std::stop_token& stop, const QDeadlineTimer& deadline);
    Exchange exchange(const Endpoint& endpoint, const QByteArray& target, const std::stop_token& stop,
                      const QDeadlineTimer& deadline, BodyWatcher* watcher);
    // A read's or connect's own limit from now, or the fetch's deadline where that comes first.
    QDeadlineTimer waitLimit(const QDeadlineTimer& deadline) const;
    void disconnect();
    QByteArray requestHead(const Endpoint& endpoint, const QByteArray& target);

    TcpConnection m_connection;
    Endpoint m_connectedTo; // empty while no connection is open
    CookieStore m_cookies;
    std::chrono::milliseconds m_readTimeout = DefaultReadTimeout;
    NameLookups m_lookups;
};

} // namespace http
