#include "HttpClient.h"

#include "search/HttpResponse.h"
#include "search/SocketByteSource.h"

#include <QTcpSocket>

namespace search {
namespace {

// The path's folder, the part that stored cookie paths are matched against.
QByteArray cookiePath(const QByteArray& target)
{
    const auto query = target.indexOf('?');
    const QByteArray path = query < 0 ? target : target.first(query);
    return path.left(path.lastIndexOf('/') + 1);
}

} // namespace

HttpClient::HttpClient() = default;
HttpClient::~HttpClient() = default;

void HttpClient::disconnect()
{
    if (m_socket)
        m_socket->abort();
    m_socket.reset();
}

bool HttpClient::connectTo(const Endpoint& endpoint)
{
    if (m_socket && m_connectedTo == endpoint && m_socket->state() == QAbstractSocket::ConnectedState) {
        // Notice a close that came while the connection sat idle; stray bytes from then are dropped.
        m_socket->waitForReadyRead(0);
        m_socket->readAll();
        if (m_socket->state() == QAbstractSocket::ConnectedState)
            return true;
    }
    disconnect();
    m_socket = std::make_unique<QTcpSocket>();
    m_connectedTo = endpoint;
    // Unbuffered: reads go from the kernel straight into the body, without a copy in the socket's own buffer.
    m_socket->connectToHost(QString::fromLatin1(endpoint.host), endpoint.port,
                            QIODevice::ReadWrite | QIODevice::Unbuffered, QAbstractSocket::IPv4Protocol);
    // No limit of our own: the system's connect timeout ends a wait for an unreachable host.
    if (!m_socket->waitForConnected(-1)) {
        disconnect();
        return false;
    }
    return true;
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

FetchResult HttpClient::get(const Endpoint& endpoint, const QByteArray& target)
{
    if (!connectTo(endpoint))
        return {FetchError::Connect, {}};
    const QByteArray head = requestHead(endpoint, target);
    const bool sent = m_socket->write(head) == head.size() &&
                      (m_socket->bytesToWrite() == 0 || m_socket->waitForBytesWritten(int(m_readTimeout.count())));
    if (!sent) {
        disconnect();
        return {FetchError::Connect, {}};
    }

    SocketByteSource source(*m_socket);
    ResponseReader reader(source, m_readTimeout);
    HttpResponse response = ReadResponse(reader, m_bodyLimit, [&](const QList<HeaderField>& headers) {
        for (const auto& [name, value] : headers) {
            if (name.compare("Set-cookie", Qt::CaseInsensitive) == 0 ||
                name.compare("Set-cookie2", Qt::CaseInsensitive) == 0)
                m_cookies.take(value, endpoint.host);
        }
    });
    if (!response.keepConnection)
        disconnect();
    return std::move(response.result);
}

} // namespace search
