#include "StandinServer.h"

#include "ToolAnswer.h"

#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include <cstdio>

namespace {

constexpr qsizetype MaxRequestHead = 64 * 1024;
constexpr qsizetype MaxCachedAnswers = 64;
// A connection's next requests wait while this much of its answers is still unsent: a client that asks and never
// reads holds the server's memory no further.
constexpr qint64 MaxUnsent = 1024 * 1024;

} // namespace

StandinServer::StandinServer(QList<FixtureShop> shops, bool closeEveryAnswer, int stallAfter)
    : m_shops(std::move(shops))
    , m_closeEveryAnswer(closeEveryAnswer)
    , m_stallAfter(stallAfter)
{
    connect(&m_server, &QTcpServer::newConnection, this, &StandinServer::accept);
}

bool StandinServer::listen(quint16 port)
{
    return m_server.listen(QHostAddress::LocalHost, port);
}

void StandinServer::accept()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // Qt stops taking bytes from the system past this, so unread requests wait in the peer's send buffer.
        socket->setReadBufferSize(2 * MaxRequestHead);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] {
            if (socket->bytesToWrite() <= MaxUnsent)
                serve(socket);
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void StandinServer::serve(QTcpSocket* socket)
{
    // Requests carry no body, so each one ends with its empty line.
    while (socket->bytesToWrite() <= MaxUnsent) {
        const QByteArray pending = socket->peek(MaxRequestHead);
        const auto end = pending.indexOf("\r\n\r\n");
        if (end < 0) {
            if (pending.size() >= MaxRequestHead)
                socket->disconnectFromHost();
            return;
        }
        const QByteArray head = socket->read(end + 4);
        const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
        if (m_stallAfter >= 0 && m_answered >= m_stallAfter) {
            logRequest(requestLine.value(0), requestLine.value(1), "stalled");
            continue;
        }
        ++m_answered;
        const bool wellFormed = requestLine.size() == 3 && requestLine.at(2).startsWith("HTTP/1.");
        const Reply reply = wellFormed ? respond(requestLine.at(0), requestLine.at(1)) : statusReply("400 Bad Request");
        logRequest(requestLine.value(0), requestLine.value(1), reply.head.mid(9, 3));
        socket->write(reply.head);
        socket->write(reply.body);
        if (!wellFormed || m_closeEveryAnswer) {
            socket->disconnectFromHost();
            return;
        }
    }
}

// One line per request on standard output: the query without the key, its keyword readable, and the answer's
// status or "stalled". What a demo or a script waits for.
void StandinServer::logRequest(const QByteArray& method, const QByteArray& target, const QByteArray& outcome)
{
    QUrlQuery query(QUrl(QString::fromLatin1("http://standin" + target)));
    query.removeAllQueryItems(QStringLiteral("app_key"));
    query.removeAllQueryItems(QStringLiteral("app_secret"));
    std::printf("%s %s %s\n", method.constData(), query.toString(QUrl::PrettyDecoded).toUtf8().constData(),
                outcome.constData());
    std::fflush(stdout);
}

StandinServer::Reply StandinServer::statusReply(const QByteArray& status)
{
    return {"HTTP/1.1 " + status +
                "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(status.size()) + "\r\n\r\n",
            status};
}

StandinServer::Reply StandinServer::respond(const QByteArray& method, const QByteArray& target)
{
    if (method != "GET")
        return statusReply("405 Method Not Allowed");
    const QUrl url(QString::fromLatin1("http://standin" + target));
    if (url.path() != QStringLiteral("/apitools/getResult.htm"))
        return statusReply("404 Not Found");

    QByteArray body = m_fixedAnswer.isEmpty() ? m_answers.value(target) : m_fixedAnswer;
    if (body.isEmpty()) {
        body = AnswerShopQuery(QUrlQuery(url), m_shops);
        if (m_answers.size() >= MaxCachedAnswers)
            m_answers.clear();
        m_answers.insert(target, body);
    }
    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\n";
    if (!m_cookieSet) {
        head += "Set-Cookie: standin_session=1; Path=/\r\n";
        m_cookieSet = true;
    }
    if (m_closeEveryAnswer)
        head += "Connection: close\r\n";
    return {head + "\r\n", body};
}
