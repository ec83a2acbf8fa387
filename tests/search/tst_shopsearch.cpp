/*
 * Runs shop queries against a scripted server on the local machine and checks the bytes that go
 * out as well as the text that comes back. QueryShops is called directly with a client and an
 * address where single requests are looked at, and ShopSearch where settings change between runs.
 * ok() and chunked() frame the two kinds of answer, and the payload stands between two ^|^ marks
 * inside the body. The replies are handed to the server up front, in the order the requests take
 * them.
 */
#include "ScriptedServer.h"

#include "http/HttpClient.h"
#include "search/QueryShops.h"
#include "search/QueryText.h"
#include "search/ShopSearch.h"
#include "search/ToolAddress.h"

#include <QTest>

#include <algorithm>

using namespace search;
using Reply = ScriptedServer::Reply;
using Then = ScriptedServer::Reply::Then;

namespace {

// Already percent-encoded. The request line must carry these very characters, since encoding them
// once more would turn each % into %25 and the app_key check in sendsTheRequestAsItStands would
// fail.
constexpr char AppKey[] = "%E4%B8%AD%E6%96%87%E6%B5%8B%E8%AF%95";

// extraHeaders goes in straight before Content-Length, so a header passed here has to bring its
// own CR LF.
QByteArray ok(const QByteArray& body, const QByteArray& extraHeaders = {})
{
    return "HTTP/1.1 200 OK\r\n" + extraHeaders + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" +
           body;
}

// Cuts the body into pieces of at most 65536 bytes, each led by its length in hexadecimal: 70000
// bytes go out as 10000 and 1170, and a chunk of length 0 ends the body.
QByteArray chunked(const QByteArray& body)
{
    QByteArray reply = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    constexpr qsizetype Chunk = 64 * 1024;
    for (qsizetype at = 0; at < body.size(); at += Chunk) {
        const QByteArray piece = body.mid(at, Chunk);
        reply += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    }
    return reply + "0\r\n\r\n";
}

} // namespace

// The search put together over a server of the test's own: the request it sends, and the client it keeps.
class TestShopSearch : public QObject
{
    Q_OBJECT
private slots:
    void sendsTheRequestAsItStands();
    void newSettingsKeepTheConnectionUnlessTheHostMoves();
    void rewritesIdsAndLooksForControls_data();
    void rewritesIdsAndLooksForControls();
};

void TestShopSearch::sendsTheRequestAsItStands()
{
    ScriptedServer server({{ok("<p>^|^{&quot;a&quot;:1}^|^</p>")}, {ok("x")}});
    http::HttpClient client;
    const ToolAddress tool({"127.0.0.1", server.port()}, AppKey);

    QCOMPARE(QueryShops(client, tool, ComposeQueryText({QString(), false, 4, 19})), QByteArray("{\"a\":1}"));
    // The second reply has no ^|^ marks, so there is no payload to take from it and the result is
    // empty.
    QCOMPARE(QueryShops(client, tool, ComposeQueryText({QStringLiteral("中文"), true, 0, 0})), QByteArray());

    const auto requests = server.requests();
    QCOMPARE(requests.size(), 2);
    // Credits count from 0 with five to a kind: 4 is the fifth heart and 19 the fifth golden
    // crown.
    const QByteArray target = tool.requestTarget("cid=0&start_credit=5heart&end_credit=5goldencrown&pid=31415926");
    QCOMPARE(requests.at(0).head, "GET " + target +
                                      " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(server.port()) +
                                      "\r\nAccept: text/html, */*\r\nAccept-Encoding: identity\r\n"
                                      "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n\r\n");
    const QByteArray requestLine = requests.at(1).head.left(requests.at(1).head.indexOf("\r\n"));
    QVERIFY(requestLine.contains("&keyword=%E4%B8%AD%E6%96%87&only_mall=true&"));
    QVERIFY(requestLine.contains("app_key=%E4%B8%AD%E6%96%87%E6%B5%8B%E8%AF%95&"));
    // One space before the target and one after it: a third would mean that something in the query
    // went out unencoded.
    QCOMPARE(requestLine.count(' '), 2);
    QVERIFY(std::all_of(requestLine.begin(), requestLine.end(), [](char c) { return uchar(c) < 0x80; }));
}

void TestShopSearch::newSettingsKeepTheConnectionUnlessTheHostMoves()
{
    const QByteArray answer = ok("^|^{}^|^", "Set-Cookie: session=1; Path=/\r\n");
    ScriptedServer first(QList<Reply>(3, {answer, Then::Keep}));
    ScriptedServer second(QList<Reply>(1, {answer, Then::Keep}));
    const auto at = [](const ScriptedServer& server, const QByteArray& key) {
        return SearchSettings{key, QStringLiteral("127.0.0.1:%1").arg(server.port()), {}};
    };
    ShopSearch shops(at(first, "one"));
    QVERIFY(!shops.run({}).failure);
    shops.setSettings(at(first, "two"));
    QVERIFY(!shops.run({}).failure);
    shops.setSettings(at(second, "two"));
    QVERIFY(!shops.run({}).failure);
    shops.setSettings(at(first, "two"));
    QVERIFY(!shops.run({}).failure);

    // A new key goes out on the kept connection with its cookies; a host that moves starts afresh.
    const auto requests = first.requests();
    // Requests one and two share connection 1; the request after the trip to the other server
    // opens connection 2, which is why its cookie line is empty.
    QCOMPARE(first.connections(), (QList<int>{1, 1, 2}));
    QVERIFY(requests.at(0).head.contains("app_key=one&"));
    QVERIFY(requests.at(1).head.contains("app_key=two&"));
    QCOMPARE(CookieLine(requests.at(1).head), QByteArray("Cookie: session=1"));
    QCOMPARE(CookieLine(requests.at(2).head), QByteArray());
}

void TestShopSearch::rewritesIdsAndLooksForControls_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("inChunks");
    QTest::addColumn<bool>("controlFree");
    // Large texts are decoded as they arrive, in parts.
    const QByteArray large =
        QByteArray("{&quot;u&quot;:&quot;x?pid=mm_31415926_0&quot;,&quot;t&quot;:&quot;\xE6\xB1\x9F&quot;},")
            .repeated(40000);
    QTest::newRow("small, plain") << QByteArray("pid=mm_31415926_0") << false << true;
    QTest::newRow("small, an escape") << QByteArray("a\x1b]2;x\x07") << false << false;
    // C2 85 is U+0085, a control written in two bytes. C2 A0 in the next row begins alike but is
    // U+00A0, which is text, so the lead byte alone does not decide.
    QTest::newRow("small, a C1 control") << QByteArray("a\xC2\x85") << false << false;
    QTest::newRow("small, a no-break space") << QByteArray("a\xC2\xA0"
                                                           "b")
                                             << false << true;
    QTest::newRow("large, plain") << large << false << true;
    QTest::newRow("large, in chunks") << large << true << true;
    QTest::newRow("large, DEL near the end") << large + "\x7f" + large.first(100) << false << false;
    QTest::newRow("large, in chunks, a C1 control at the end") << large + "\xC2\x9B" << true << false;
}

// The text comes with the display id for every query id, and tells whether it holds control characters, however
// large it is and however it comes.
void TestShopSearch::rewritesIdsAndLooksForControls()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, inChunks);
    QFETCH(bool, controlFree);
    const QByteArray body = "<p>^|^" + text + "^|^</p>";
    ScriptedServer server({{inChunks ? chunked(body) : ok(body)}});
    http::HttpClient client;
    QueryReport report;
    const QByteArray shown = QueryShops(client, {{"127.0.0.1", server.port()}, AppKey}, "q=1", &report);
    QByteArray wanted = text;
    // The two ids have the same length, so only the unescaping of the quotes makes the text
    // shorter.
    wanted.replace("&quot;", "\"").replace("31415926", "27182818");
    QCOMPARE(shown.size(), wanted.size());
    QVERIFY(shown == wanted);
    QCOMPARE(report.controlFree, controlFree);
}

QTEST_GUILESS_MAIN(TestShopSearch)
#include "tst_shopsearch.moc"
