#include "StandinServer.h"

#include "ToolAnswer.h"

#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <cstdio>
#include <limits>

#if defined(Q_OS_UNIX)
#include <sys/resource.h>
#endif

namespace {

constexpr qsizetype MaxRequestHead = 64 * 1024;
constexpr qsizetype MaxCachedAnswers = 64;
// A connection's next requests wait while this much of its answers is still unsent: a client that asks and never
// reads holds the server's memory no further.
constexpr qint64 MaxUnsent = 1024 * 1024;
// Descriptors kept for the program's own files and pipes, besides its connections.
constexpr rlim_t OwnDescriptors = 16;
// How long accepting pauses after an accept failed otherwise: a busy loop of failed accepts helps nobody.
constexpr auto AcceptPause = std::chrono::milliseconds(100);

// As many connections as the process's descriptors allow: an accept past them fails, and Qt then either retries at
// once (a busy loop) or stops accepting for good, depending on the error it saw last.
qsizetype connectionLimit()
{
#if defined(Q_OS_UNIX)
    rlimit descriptors{};
    if (getrlimit(RLIMIT_NOFILE, &descriptors) == 0 && descriptors.rlim_cur != RLIM_INFINITY)
        return qsizetype(std::max<rlim_t>(descriptors.rlim_cur, OwnDescriptors + 1) - OwnDescriptors);
#endif
    return std::numeric_limits<qsizetype>::max();
}

bool isBidiControl(char16_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// A request's text as the log shows it: control characters and the marks that reorder a terminal's line escaped.
QString printable(const QString& text)
{
    QString shown;
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control || isBidiControl(c.unicode()))
            shown += QStringLiteral("\\u%1").arg(uint(c.unicode()), 4, 16, QChar(u'0'));
        else
            shown += c;
    }
    return shown;
}

} // namespace

StandinServer::StandinServer(QList<FixtureShop> shops, bool closeEveryAnswer, int stallAfter)
    : m_shops(std::move(shops))
    , m_closeEveryAnswer(closeEveryAnswer)
    , m_stallAfter(stallAfter)
    , m_connectionLimit(connectionLimit())
{
    // One connection waits in Qt's hands at most: past the limit, the rest wait in the system's queue.
    m_server.setMaxPendingConnections(1);
    connect(&m_server, &QTcpServer::newConnection, this, &StandinServer::accept);
    connect(&m_server, &QTcpServer::acceptError, this, &StandinServer::backOff);
    m_resume.setSingleShot(true);
    m_resume.setInterval(AcceptPause);
    connect(&m_resume, &QTimer::timeout, &m_server, &QTcpServer::resumeAccepting);
}

// Qt stops accepting after an accept fails; it resumes after a moment.
void StandinServer::backOff()
{
    m_server.pauseAccepting();
    m_resume.start();
}

bool StandinServer::listen(quint16 port)
{
    return m_server.listen(QHostAddress::LocalHost, port);
}

void StandinServer::accept()
{
    while (m_open < m_connectionLimit) {
        QTcpSocket* socket = m_server.nextPendingConnection();
        if (!socket)
            return;
        m_toldLimit = false;
        ++m_open;
        // An answer goes out as a head and a body: without this, the body waits for the client's delayed
        // acknowledgement of the head, 40 ms a page.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(socket, &QTcpSocket::disconnected, this, [this] {
            --m_open;
            accept();
        });
        // Qt stops taking bytes from the system past this, so unread requests wait in the peer's send buffer.
        socket->setReadBufferSize(2 * MaxRequestHead);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] {
            if (socket->bytesToWrite() <= MaxUnsent)
                serve(socket);
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
    if (m_server.hasPendingConnections() && !std::exchange(m_toldLimit, true))
        std::fprintf(stderr, "quendrix-standin: %lld connections, as many as its descriptors allow: others wait\n",
                     static_cast<long long>(m_open));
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
    std::printf("%s %s %s\n", printable(QString::fromLatin1(method)).toUtf8().constData(),
                printable(query.toString(QUrl::PrettyDecoded)).toUtf8().constData(), outcome.constData());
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

    const QUrlQuery query(url);
    // The first page carries no page_no.
    const int page =
        query.hasQueryItem(QStringLiteral("page_no")) ? query.queryItemValue(QStringLiteral("page_no")).toInt() : 1;
    if (page == m_failPage)
        return statusReply("503 Service Unavailable");
    QByteArray body = page == m_limitPage       ? AnswerCallLimited()
                      : m_fixedAnswer.isEmpty() ? m_answers.value(target)
                                                : m_fixedAnswer;
    if (body.isEmpty()) {
        body = AnswerShopQuery(query, m_shops, m_pageSize);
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
