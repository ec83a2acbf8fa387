#include "HttpClient.h"

#include "http/HttpResponse.h"
#include "http/SocketByteSource.h"

#include <algorithm>

namespace http {
namespace {

// The path's folder, the part that stored cookie paths are matched against.
QByteArray cookiePath(const QByteArray& target)
{
    const auto query = target.indexOf('?');
    const QByteArray path = query < 0 ? target : target.first(query);
    return path.left(path.lastIndexOf('/') + 1);
}

QHostAddress firstIPv4(const QList<QHostAddress>& addresses)
{
    const auto found = std::find_if(addresses.begin(), addresses.end(), [](const QHostAddress& address) {
        return address.protocol() == QAbstractSocket::IPv4Protocol;
    });
    return found == addresses.end() ? QHostAddress() : *found;
}

} // namespace

HttpClient::HttpClient()
    : m_lookups(SystemResolver())
{
}
HttpClient::~HttpClient() = default;

QDeadlineTimer HttpClient::waitLimit(const QDeadlineTimer& deadline) const
{
    return std::min(QDeadlineTimer(m_readTimeout), deadline);
}

FetchError HttpClient::connectTo(const Endpoint& endpoint, const std::stop_token& stop,
                                 const QDeadlineTimer& fetchDeadline)
{
    m_connectedTo = {};
    // The connect, the name lookup included, waits no longer than a read would, not the system's own minutes.
    const QDeadlineTimer deadline = waitLimit(fetchDeadline);
    const QString name = QString::fromLatin1(endpoint.host);
    QHostAddress address(name);
    if (address.isNull()) {
        const LookupResult found = m_lookups.find(name, deadline, stop);
        if (found.end == WaitEnd::Stopped)
            return FetchError::Cancelled;
        if (found.end == WaitEnd::TimedOut)
            return FetchError::ConnectTimedOut;
        address = firstIPv4(found.addresses);
    }
    if (stop.stop_requested())
        return FetchError::Cancelled;
    if (address.isNull() || address.protocol() != QAbstractSocket::IPv4Protocol)
        return FetchError::HostNotFound;
    const FetchError error = m_connection.open(address, endpoint.port, deadline, stop);
    if (error == FetchError::None)
        m_connectedTo = endpoint;
    return error;
}

QByteArray HttpClient::requestHead(const Endpoint& endpoint, const QByteArray& target)
{
    QByteArray head = "GET " + target + " HTTP/1.1\r\n";
    head += "Host: " + endpoint.hostHeader() + "\r\n";
    head += "Accept: text/html, */*\r\n";
    head += "Accept-Encoding: identity\r\n";
    head += "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n";
    if (const QByteArray cookies = m_cookies.headerFor(endpoint.host, cookiePath(target)); !cookies.isEmpty())
        head += "Cookie: " + cookies + "\r\n";
    head += "\r\n";
    return head;
}

FetchResult HttpClient::get(const Endpoint& endpoint, const QByteArray& target, const std::stop_token& stop,
                            QDeadlineTimer deadline, BodyWatcher* watcher)
{
    if (stop.stop_requested())
        return {FetchError::Cancelled, {}, 0, {}};
    Exchange done = exchange(endpoint, target, stop, deadline, watcher);
    // A kept connection may have been ended by the server just as the request went out; a GET met by no byte of an
    // answer there is safe to send once more, on a connection of its own (RFC 9112 section 9.3.1).
    if (done.onKeptConnection && !done.answered && done.result.error == FetchError::Closed && !stop.stop_requested()) {
        disconnect();
        done = exchange(endpoint, target, stop, deadline, watcher);
    }
    FetchResult result = std::move(done.result);
    // A body that a wait ended is cut short, not complete, when the fetch's own time is what ran out.
    const bool waitEnded = result.error == FetchError::TimedOut || result.error == FetchError::ConnectTimedOut ||
                           (done.cutByWait && result.error == FetchError::None);
    if (waitEnded && deadline.hasExpired()) {
        result.error = FetchError::OutOfTime;
        result.answer.clear();
    }
    // Whatever the reads saw after a stop request is not the server's doing; the status line, if one came, stays.
    if (stop.stop_requested()) {
        result.error = FetchError::Cancelled;
        result.answer.clear();
    }
    if (result.error != FetchError::None)
        disconnect();
    return result;
}

HttpClient::Exchange HttpClient::exchange(const Endpoint& endpoint, const QByteArray& target,
                                          const std::stop_token& stop, const QDeadlineTimer& deadline,
                                          BodyWatcher* watcher)
{
    // A kept connection serves while the peer has not closed it.
    const bool kept = m_connectedTo == endpoint && m_connection.stillOpen();
    FetchError error = kept ? FetchError::None : connectTo(endpoint, stop, deadline);
    if (error == FetchError::None)
        error = m_connection.send(requestHead(endpoint, target), waitLimit(deadline), stop);
    if (error != FetchError::None)
        return {{error, {}, 0, {}}, kept, false};

    SocketByteSource source(m_connection, stop, deadline);
    ResponseReader reader(source, m_readTimeout);
    HttpResponse response = ReadResponse(
        reader, DefaultBodyLimit,
        [&](const QList<HeaderField>& headers) {
            for (const auto& [name, value] : headers) {
                if (name.compare("Set-cookie", Qt::CaseInsensitive) == 0 ||
                    name.compare("Set-cookie2", Qt::CaseInsensitive) == 0)
                    m_cookies.take(value, endpoint.host);
            }
        },
        watcher);
    if (!response.keepConnection)
        disconnect();
    return {std::move(response.result), kept, reader.anyArrived(), response.cutShort};
}

void HttpClient::forget()
{
    disconnect();
    m_cookies = {};
}

void HttpClient::disconnect()
{
    m_connection.close();
    m_connectedTo = {};
}

} // namespace http
