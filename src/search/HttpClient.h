#pragma once

#include "search/CookieStore.h"
#include "search/Endpoint.h"

#include <QByteArray>

#include <chrono>
#include <memory>

class QTcpSocket;

namespace search {

enum class FetchError {
    None,
    Connect,     // name lookup, refused or unreachable, or the request could not be sent
    Closed,      // the peer closed before the response head, or inside a chunked body
    TimedOut,    // no status line in time, or no body byte within the read timeout
    LineTooLong, // a status or header line over 16384 bytes
    TooLarge,    // a body over the size limit, or heads over 1 MiB
    NoStatus,    // the status line holds no number
    Redirect,    // a 3xx or any response with a Location
    Status,      // any other status but 2xx
};

struct FetchResult
{
    FetchError error = FetchError::None;
    QByteArray answer; // the body, byte for byte, when error is None
};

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

    void setReadTimeout(std::chrono::milliseconds timeout) { m_readTimeout = timeout; }
    std::chrono::milliseconds readTimeout() const { return m_readTimeout; }
    void setBodyLimit(qsizetype bytes) { m_bodyLimit = bytes; }

    // Sends the target (path and query) unchanged, and answers with the body of a 2xx response.
    FetchResult get(const Endpoint& endpoint, const QByteArray& target);

private:
    bool connectTo(const Endpoint& endpoint);
    QByteArray requestHead(const Endpoint& endpoint, const QByteArray& target);
    void disconnect();

    std::unique_ptr<QTcpSocket> m_socket;
    Endpoint m_connectedTo;
    CookieStore m_cookies;
    std::chrono::milliseconds m_readTimeout = DefaultReadTimeout;
    qsizetype m_bodyLimit = DefaultBodyLimit;
};

} // namespace search
