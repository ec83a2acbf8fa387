/*
 * Runs HttpClient against a ScriptedServer on the loopback address, which plays back a list of
 * replies and records each request and the connection it came on. The tests look at both ends: the
 * error and answer that get() returns, and the connection numbers that show whether a connection
 * was reused or a request repeated. Waits are forced by replies that stall, by a full accept queue
 * and by a resolver that the test holds shut, with short limits or a stop request to end them. One
 * test leaves the client out and drives a TcpConnection directly, to control the size of each
 * read.
 */
#include "ScriptedServer.h"

#include "http/HttpClient.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The test tables keep their cells by meta-type, so the types used as columns are declared here.
// The macro has to stand outside any namespace and ahead of the first addColumn() with the type.
Q_DECLARE_METATYPE(http::FetchError)
Q_DECLARE_METATYPE(std::chrono::milliseconds)
Q_DECLARE_METATYPE(QList<ScriptedServer::Reply>)

using namespace http;
using Reply = ScriptedServer::Reply;
using Then = ScriptedServer::Reply::Then;

namespace {

// Extra headers go in as they are, so each must bring its own line end. The length is that of the
// whole body: a caller that chops the result gets a reply that promises more than it sends.
QByteArray ok(const QByteArray& body, const QByteArray& extraHeaders = {})
{
    return "HTTP/1.1 200 OK\r\n" + extraHeaders + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" +
           body;
}

Endpoint local(const ScriptedServer& server)
{
    return {"127.0.0.1", server.port()};
}

} // namespace

class TestHttpClient : public QObject
{
    Q_OBJECT
private slots:
    void keepsTheConnectionUntilClose();
    void sendsCookiesBack();
    void doesNotFollowRedirects();
    void repeatsOnlyWhatNoAnswerMet_data();
    void repeatsOnlyWhatNoAnswerMet();
    void timesOut_data();
    void timesOut();
    void closesAConnectionWhoseAnswerWasCut();
    void failsToConnect_data();
    void failsToConnect();
    void stopsWhenAsked();
    void endsWhileDataKeepsComing_data();
    void endsWhileDataKeepsComing();
    void boundsTheNameLookup();
};

void TestHttpClient::keepsTheConnectionUntilClose()
{
    ScriptedServer server(
        {{ok("1")}, {ok("2", "Connection: close\r\n")}, {ok("3"), Then::Close}, {ok("4")}, {ok("5")}});
    HttpClient client;
    QList<QByteArray> answers;
    for (int i = 0; i < 5; ++i) {
        answers.append(client.get(local(server), "/").answer);
        // The third reply's close must have happened before the fourth request, or that request would go out on
        // the closing connection and (rightly) not be repeated.
        if (i == 2)
            QTRY_COMPARE(server.closes(), 1);
    }
    QCOMPARE(answers, (QList<QByteArray>{"1", "2", "3", "4", "5"}));
    // The second reply announces its close, so request 3 opens connection 2. The third reply
    // closes without a word, so request 4 opens connection 3, which request 5 then shares.
    QCOMPARE(server.connections(), (QList<int>{1, 1, 2, 3, 3}));
}

void TestHttpClient::sendsCookiesBack()
{
    // The 100 and the 404 block form one reply, and cookies are taken from both, even though the
    // fetch itself fails by its status. Of the seven cookies, early and a come back. The others
    // are Secure on a plain connection, expired, for a deeper path, for another domain, or without
    // a value.
    ScriptedServer server({
        {"HTTP/1.1 100 Continue\r\nSet-Cookie: early=0\r\n\r\n"
         "HTTP/1.1 404 Not Found\r\nSet-Cookie: a=1; Path=/\r\nSet-cookie: s=2; Secure\r\n"
         "Set-Cookie: gone=3; Max-Age=0\r\nSet-Cookie: deeper=4; Path=/apitools/x/\r\n"
         "Set-Cookie: foreign=5; Domain=other.test\r\nSet-Cookie2: empty=\r\nContent-Length: 0\r\n\r\n"},
        {ok("x", "Set-Cookie: a=9; Path=/apitools\r\n")},
        {ok("y")},
    });
    HttpClient client;
    const QByteArray target = "/apitools/getResult.htm?x=1";
    QCOMPARE(client.get(local(server), target).error, FetchError::Status);
    QCOMPARE(client.get(local(server), target).error, FetchError::None);
    QCOMPARE(client.get(local(server), target).error, FetchError::None);

    const auto requests = server.requests();
    // The size is checked first because a failed QCOMPARE leaves the function, which keeps at()
    // below within the list.
    QCOMPARE(requests.size(), 3);
    QCOMPARE(CookieLine(requests.at(0).head), QByteArray());
    QCOMPARE(CookieLine(requests.at(1).head), QByteArray("Cookie: early=0; a=1"));
    // The new a has another path than the old one and still replaces it. Were the path part of a
    // cookie's identity, both a=1 and a=9 would be sent.
    QCOMPARE(CookieLine(requests.at(2).head), QByteArray("Cookie: early=0; a=9"));
}

void TestHttpClient::doesNotFollowRedirects()
{
    ScriptedServer server(
        {{"HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1/elsewhere\r\nContent-Length: 0\r\n\r\n"}});
    HttpClient client;
    QCOMPARE(client.get(local(server), "/").error, FetchError::Redirect);
    QCOMPARE(server.requests().size(), 1);
}

// A request is sent a second time when it went out on a kept connection that ended before any byte
// of an answer. The rows vary one condition each: how the connection ends, whether part of an
// answer came, and whether the connection was new. The list of connections has one entry per
// request the server saw, so {1, 1, 2} means two fetches and three requests.
void TestHttpClient::repeatsOnlyWhatNoAnswerMet_data()
{
    QTest::addColumn<QList<Reply>>("script");
    QTest::addColumn<FetchError>("secondError");
    QTest::addColumn<QByteArray>("secondAnswer");
    QTest::addColumn<QList<int>>("connections");
    // The first answer leaves its connection kept; the second request meets the server's end of it.
    QTest::newRow("closed when the next request came")
        << QList<Reply>{{ok("first")}, {QByteArray(), Then::Close}, {ok("again")}} << FetchError::None
        << QByteArray("again") << QList<int>{1, 1, 2};
    QTest::newRow("reset when the next request came")
        << QList<Reply>{{ok("first")}, {QByteArray(), Then::Reset}, {ok("again")}} << FetchError::None
        << QByteArray("again") << QList<int>{1, 1, 2};
    // Part of a status line and header is enough to rule out a repeat, since the server has
    // evidently begun to act on the request. The third reply stays unused.
    QTest::newRow("closed after part of an answer")
        << QList<Reply>{{ok("first")}, {QByteArray("HTTP/1.1 200 OK\r\nContent-Le"), Then::Close}, {ok("again")}}
        << FetchError::Closed << QByteArray() << QList<int>{1, 1};
    // HTTP/1.0 without keep-alive ends the connection after the first answer, so the second
    // request goes out on a new one. A close there is reported as it is, not taken for a kept
    // connection that went stale.
    QTest::newRow("closed on a new connection") << QList<Reply>{{"HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nfirst"},
                                                                {QByteArray(), Then::Close},
                                                                {ok("again")}}
                                                << FetchError::Closed << QByteArray() << QList<int>{1, 2};
}

void TestHttpClient::repeatsOnlyWhatNoAnswerMet()
{
    QFETCH(QList<Reply>, script);
    QFETCH(FetchError, secondError);
    QFETCH(QByteArray, secondAnswer);
    QFETCH(QList<int>, connections);
    ScriptedServer server(script);
    HttpClient client;
    // This fetch has to succeed before the second one means anything: it decides whether a
    // connection is left to reuse.
    QCOMPARE(client.get(local(server), "/").answer, QByteArray("first"));
    const FetchResult second = client.get(local(server), "/");
    QCOMPARE(second.error, secondError);
    QCOMPARE(second.answer, secondAnswer);
    QCOMPARE(server.connections(), connections);
}

void TestHttpClient::timesOut_data()
{
    using std::chrono::milliseconds;
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<milliseconds>("readTimeout");
    QTest::addColumn<QDeadlineTimer>("deadline");
    QTest::addColumn<FetchError>("error");
    // Each row makes just one of the two limits short. With 200 ms per read and no deadline the
    // result is TimedOut, with 60 s per read and a 200 ms deadline it is OutOfTime, so the error
    // tells which limit ended the fetch.
    const milliseconds shortWait(200);
    const QDeadlineTimer never(QDeadlineTimer::Forever);
    QTest::newRow("silent after accepting") << QByteArray() << shortWait << never << FetchError::TimedOut;
    QTest::newRow("silent after a status line")
        << QByteArray("HTTP/1.1 200 OK\r\n") << shortWait << never << FetchError::TimedOut;
    // The head promises 10 bytes and 6 arrive before the silence.
    QTest::newRow("silent in the middle of a body")
        << ok("0123456789").chopped(4) << shortWait << never << FetchError::TimedOut;
    // Without a length the body lasts until the server closes, so silence cannot be taken for its
    // end.
    QTest::newRow("silent after a body without length")
        << QByteArray("HTTP/1.1 200 OK\r\n\r\n^|^a^|^.") << shortWait << never << FetchError::TimedOut;
    // The fetch's own deadline ends a wait that the read timeout would let run on.
    QTest::newRow("the time in all runs out before the head")
        << QByteArray() << milliseconds(60000) << QDeadlineTimer(shortWait) << FetchError::OutOfTime;
    QTest::newRow("the time in all runs out in the middle of a body")
        << ok("0123456789").chopped(4) << milliseconds(60000) << QDeadlineTimer(shortWait) << FetchError::OutOfTime;
    // The five bytes "^|^ab" fill the chunk, and the next size line is missing. When the read
    // timeout ends that wait, the body counts as finished, as closesAConnectionWhoseAnswerWasCut()
    // shows. When the deadline ends it, the fetch fails.
    QTest::newRow("the time in all runs out in the middle of a chunked body")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n^|^ab\r\n") << milliseconds(60000)
        << QDeadlineTimer(shortWait) << FetchError::OutOfTime;
}

// A chunked body whose next size line never comes ends as it stands, but the rest of it may still come: the
// connection is not used again, or the next answer would begin with it.
void TestHttpClient::closesAConnectionWhoseAnswerWasCut()
{
    ScriptedServer server({{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n"}, {ok("next")}});
    HttpClient client;
    // The fetch waits this long for the missing size line before it settles for "abc", so a short
    // limit keeps the test quick.
    client.setReadTimeout(std::chrono::milliseconds(200));
    const FetchResult cut = client.get(local(server), "/");
    QCOMPARE(cut.error, FetchError::None);
    QCOMPARE(cut.answer, QByteArray("abc"));
    QCOMPARE(client.get(local(server), "/").answer, QByteArray("next"));
    // The first answer came without an error, so the new connection number is the one sign that
    // the old connection was dropped.
    QCOMPARE(server.connections(), (QList<int>{1, 2}));
}

void TestHttpClient::timesOut()
{
    QFETCH(QByteArray, reply);
    QFETCH(std::chrono::milliseconds, readTimeout);
    QFETCH(QDeadlineTimer, deadline);
    QFETCH(FetchError, error);
    ScriptedServer server({{reply, Then::Stall}});
    HttpClient client;
    client.setReadTimeout(readTimeout);
    // The empty stop token can never ask for a stop, which leaves the two time limits as the
    // causes under test.
    const FetchResult result = client.get(local(server), "/", {}, deadline);
    QCOMPARE(result.error, error);
    // The rows that stall inside a body have received some of it by then, and none of that may be
    // handed out along with the error.
    QCOMPARE(result.answer, QByteArray());
}

void TestHttpClient::failsToConnect_data()
{
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<bool>("fullQueue");
    QTest::addColumn<FetchError>("error");
    QTest::newRow("nothing listens on the port") << QByteArray("127.0.0.1") << false << FetchError::Refused;
    // The host is a valid IPv6 address, yet it fails as a name without a usable address and not as
    // a refused connect.
    QTest::newRow("a host without an IPv4 address") << QByteArray("::1") << false << FetchError::HostNotFound;
    QTest::newRow("a listener whose queue is full") << QByteArray("127.0.0.1") << true << FetchError::ConnectTimedOut;
}

void TestHttpClient::failsToConnect()
{
    QFETCH(QByteArray, host);
    QFETCH(bool, fullQueue);
    QFETCH(FetchError, error);
    // The listener serves both kinds of row. Port 0 lets the system pick a free port, which then
    // either stays open with a full queue or is closed again so that nothing listens there.
    QTcpServer listener;
    // The backlog has to be set before listen() to have an effect. Zero asks for the smallest
    // queue, so that a few connects fill it.
    listener.setListenBacklogSize(0);
    QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
    const quint16 port = listener.serverPort();
    // A full accept queue drops further handshakes, so their connects never complete.
    listener.pauseAccepting();
    std::vector<std::unique_ptr<QTcpSocket>> fillers;
    // Connects pile up until one does not complete within 300 ms, which shows that the queue is
    // full. The sockets stay in the vector so that their places remain taken during the fetch. The
    // limit of eight ends the test if the queue does not fill. Rows without a full queue skip the
    // loop.
    while (fullQueue && (fillers.empty() || fillers.back()->state() == QAbstractSocket::ConnectedState)) {
        QVERIFY(fillers.size() < 8);
        fillers.push_back(std::make_unique<QTcpSocket>());
        fillers.back()->connectToHost(QHostAddress::LocalHost, port);
        fillers.back()->waitForConnected(300);
    }
    if (!fullQueue)
        listener.close();

    HttpClient client;
    // This limit covers the connect as well, and it is what turns the unanswered handshake into
    // ConnectTimedOut.
    client.setReadTimeout(std::chrono::milliseconds(300));
    QCOMPARE(client.get({host, port}, "/").error, error);
    // A time in all does not change why a connect failed before it ran out.
    if (!fullQueue)
        QCOMPARE(client.get({host, port}, "/", {}, QDeadlineTimer(std::chrono::seconds(30))).error, error);
}

void TestHttpClient::stopsWhenAsked()
{
    ScriptedServer server({{QByteArray(), Then::Stall}});
    HttpClient client; // the full read timeout: only the stop can end this fetch early
    std::stop_source stop;
    // Waiting for the request to reach the server makes the stop hit a fetch that is already
    // waiting for its answer. Should no request come, the stop still follows after ten seconds.
    // The thread uses server and stop by reference. It is declared after them, so it is joined
    // before they are destroyed, also when a check fails early.
    std::jthread stopper([&] {
        server.waitForRequests(1, std::chrono::seconds(10));
        stop.request_stop();
    });
    QCOMPARE(client.get(local(server), "/", stop.get_token()).error, FetchError::Cancelled);
    // The token stays stopped, so this fetch ends before it sends anything, and the server's count
    // remains at one.
    QCOMPARE(client.get(local(server), "/", stop.get_token()).error, FetchError::Cancelled);
    QCOMPARE(server.requests().size(), 1);
}

void TestHttpClient::endsWhileDataKeepsComing_data()
{
    QTest::addColumn<bool>("stop"); // else the time limit has run out
    QTest::newRow("a stop request") << true;
    QTest::newRow("the time limit") << false;
}

// A server that never runs dry: the stop and the time limit must be looked at before a read, not only in a wait for
// data.
void TestHttpClient::endsWhileDataKeepsComing()
{
    QFETCH(bool, stop);
    ScriptedServer server({{ok(QByteArray(1024 * 1024, 'x'))}});
    TcpConnection connection;
    const QDeadlineTimer limit(std::chrono::seconds(10));
    QCOMPARE(connection.open(QHostAddress(QHostAddress::LocalHost), server.port(), limit, {}), FetchError::None);
    QCOMPARE(connection.send("GET / HTTP/1.1\r\n\r\n", limit, {}), FetchError::None);
    QByteArray received;
    // One byte is taken from a reply of over 1 MiB. That proves data is flowing and leaves plenty
    // to read for the call that must refuse it.
    QCOMPARE(connection.receive(received, 1, limit, {}), ByteSource::Wait::Arrived);
    std::stop_source stopping;
    if (stop)
        stopping.request_stop();
    // A timer of 0 has already run out. In the stop case the limit keeps its time, so each row has
    // a single cause.
    const QDeadlineTimer ranOut = stop ? limit : QDeadlineTimer(0);
    // A stop shows up here as Closed, while a limit that ran out shows up as TimedOut.
    QCOMPARE(connection.receive(received, 65536, ranOut, stopping.get_token()),
             stop ? ByteSource::Wait::Closed : ByteSource::Wait::TimedOut);
    // Just the first byte of "HTTP/1.1" is there: the second call added nothing, although more
    // data was on its way.
    QCOMPARE(received, QByteArray("H"));
}

void TestHttpClient::boundsTheNameLookup()
{
    // A resolver that answers only when the test lets it, as a silent name server would.
    struct Gate
    {
        std::mutex mutex;
        std::condition_variable changed;
        int asked = 0;
        bool open = false;
    };
    // The resolver holds a share of the gate because a lookup can still be blocked when get() has
    // given up on it, and may wake after this function has returned. A gate on the stack would be
    // gone by then.
    const auto gate = std::make_shared<Gate>();
    HttpClient client;
    const Resolver resolver = [gate](const QString&) {
        std::unique_lock lock(gate->mutex);
        ++gate->asked;
        // Wakes the stopper further down, which waits for the count and not for the gate to open.
        // The wait after it releases the mutex, so others can read the count or open the gate
        // meanwhile.
        gate->changed.notify_all();
        gate->changed.wait(lock, [&] { return gate->open; });
        return QList<QHostAddress>{QHostAddress(QHostAddress::LocalHost)};
    };
    client.setResolver(resolver);

    // The lookup counts within the connect limit...
    client.setReadTimeout(std::chrono::milliseconds(300));
    QCOMPARE(client.get({"held.test", 80}, "/").error, FetchError::ConnectTimedOut);

    // ...the next waits for that one rather than start another beside it (the resolver is asked once in all)...
    QCOMPARE(client.get({"held.test", 80}, "/").error, FetchError::ConnectTimedOut);
    QCOMPARE(gate->asked, 1);

    // ...and a stop request ends a lookup, as for the rest of the fetch (a client of its own, whose lookup starts).
    HttpClient other;
    other.setResolver(resolver);
    // A minute is far longer than the test should take, so ConnectTimedOut cannot get in ahead of
    // the stop.
    other.setReadTimeout(std::chrono::seconds(60));
    std::stop_source stop;
    std::thread stopper([&] {
        std::unique_lock lock(gate->mutex);
        // The first client's lookup made the count 1, so 2 means that this client's lookup has
        // started and is blocked. The 20 seconds keep the test from hanging if it never starts.
        gate->changed.wait_for(lock, std::chrono::seconds(20), [&] { return gate->asked == 2; });
        stop.request_stop();
    });
    QCOMPARE(other.get({"held.test", 80}, "/", stop.get_token()).error, FetchError::Cancelled);
    stopper.join();
    QCOMPARE(gate->asked, 2);

    // Opening the gate lets both held lookups finish. The flag changes under the mutex so that the
    // change cannot fall between a waiter's check and its sleep, where the wake-up would be lost.
    const std::lock_guard lock(gate->mutex);
    gate->open = true;
    gate->changed.notify_all();
}

QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_httpclient.moc"
