#pragma once

#include "ShopFixture.h"

#include <QHash>
#include <QTcpServer>
#include <QTimer>

class QTcpSocket;

// Answers GET /apitools/getResult.htm the way the API test tool does, over HTTP/1.1 with kept connections.
class StandinServer : public QObject
{
    Q_OBJECT
public:
    // After `stallAfter` answers (when not negative) requests are read and left unanswered.
    StandinServer(QList<FixtureShop> shops, bool closeEveryAnswer, int stallAfter);
    bool listen(quint16 port);
    // Every query is answered with this body instead of the fixture's shops (for benchmarks).
    void setFixedAnswer(QByteArray body) { m_fixedAnswer = std::move(body); }
    // The shops found are listed this many a page (40 as the service does); for tests, the page that `failPage`
    // names (none when 0) is answered 503, and the one `limitPage` names with the service's call-limit error.
    void setPaging(int pageSize, int failPage, int limitPage)
    {
        m_pageSize = pageSize;
        m_failPage = failPage;
        m_limitPage = limitPage;
    }
    quint16 port() const { return m_server.serverPort(); }
    QString errorString() const { return m_server.errorString(); }

private:
    // An answer as it goes out: the body is shared with the answer kept for the next request, never copied.
    struct Reply
    {
        QByteArray head;
        QByteArray body;
    };

    void accept();
    void backOff();
    void serve(QTcpSocket* socket);
    Reply respond(const QByteArray& method, const QByteArray& target);
    static Reply statusReply(const QByteArray& status);
    void logRequest(const QByteArray& method, const QByteArray& target, const QByteArray& outcome);

    QTcpServer m_server;
    QList<FixtureShop> m_shops;
    QHash<QByteArray, QByteArray> m_answers; // by request target: large answers are made once
    QByteArray m_fixedAnswer;
    int m_pageSize = 40;
    int m_failPage = 0;
    int m_limitPage = 0;
    bool m_closeEveryAnswer = false;
    bool m_cookieSet = false;
    int m_stallAfter = -1;
    int m_answered = 0;
    qsizetype m_open = 0; // connections accepted and not yet closed
    qsizetype m_connectionLimit;
    bool m_toldLimit = false; // since a connection was last accepted
    QTimer m_resume;          // accepting again after a failed accept
};
