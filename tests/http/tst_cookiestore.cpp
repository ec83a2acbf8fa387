/*
 * Feeds Set-Cookie values to a CookieStore and compares the Cookie header it gives back. The table
 * test takes each row's values in order for one fixed host and asks once for one fixed path, with
 * an empty header meaning that no cookie was chosen. The second test fills stores past their
 * limits and checks which cookies had to go. Each row and each limit starts with a new store, so
 * no state carries over.
 */
#include "http/CookieStore.h"

#include <QTest>

using namespace http;

class TestCookieStore : public QObject
{
    Q_OBJECT
private slots:
    void choosesCookies_data();
    void choosesCookies();
    void keepsItsStoreBounded();
};

void TestCookieStore::choosesCookies_data()
{
    QTest::addColumn<QByteArrayList>("setCookies");
    QTest::addColumn<QByteArray>("header");
    const QByteArray host = "api.example.test";
    QTest::newRow("parent domain") << QByteArrayList{"a=1; Domain=example.test"} << QByteArray("a=1");
    // "ple.test" is a plain text suffix of "api.example.test", but the match starts inside
    // "example" and not at a dot.
    QTest::newRow("domain that only ends like the host") << QByteArrayList{"a=1; Domain=ple.test"} << QByteArray();
    QTest::newRow("path below the request's folder") << QByteArrayList{"a=1; Path=/apitools/deeper"} << QByteArray();
    QTest::newRow("expired date") << QByteArrayList{"a=1; Expires=Wed, 21 Oct 2015 07:28:00 GMT"} << QByteArray();
    QTest::newRow("a future expires decides over max-age=0")
        << QByteArrayList{"a=1; Expires=Wed, 21 Oct 2099 07:28:00 GMT; Max-Age=0"} << QByteArray("a=1");
    QTest::newRow("a past expires decides over a later max-age")
        << QByteArrayList{"a=1; Expires=Wed, 21 Oct 2015 07:28:00 GMT; Max-Age=3600"} << QByteArray();
    QTest::newRow("max-age before a future expires")
        << QByteArrayList{"a=1; Max-Age=0; Expires=Wed, 21 Oct 2099 07:28:00 GMT"} << QByteArray("a=1");
    QTest::newRow("max-age counts without expires")
        << QByteArrayList{"a=1; Max-Age=0", "b=2; Max-Age=60"} << QByteArray("b=2");
    QTest::newRow("a path not starting with a slash is kept, and matches nothing")
        << QByteArrayList{"a=1; Path=apitools/"} << QByteArray();
    QTest::newRow("an empty path becomes the root") << QByteArrayList{"a=1; Path="} << QByteArray("a=1");
    // The order counts too: a goes out ahead of b although it was set again after it.
    QTest::newRow("same name and domain replaced") << QByteArrayList{"a=1", "b=2", "a=3"} << QByteArray("a=3; b=2");
    QTest::newRow("carriage return in a value") << QByteArrayList{QByteArray("a=x\ry: z"), "b=2"} << QByteArray("b=2");
    // The length of 5 is needed: without it the text would end at the NUL, and the row would test
    // a cookie line of just "g".
    QTest::newRow("NUL in a name") << QByteArrayList{QByteArray("g\0h=1", 5)} << QByteArray();
    // Name, equals sign and value count together: 2 + 4094 = 4096 fits, 2 + 4095 = 4097 does not.
    QTest::newRow("a cookie of 4,096 bytes is kept, one byte more is not")
        << QByteArrayList{"a=" + QByteArray(4094, 'x'), "b=" + QByteArray(4095, 'y')} << "a=" + QByteArray(4094, 'x');
}

void TestCookieStore::choosesCookies()
{
    QFETCH(QByteArrayList, setCookies);
    QFETCH(QByteArray, header);
    CookieStore store;
    for (const QByteArray& value : setCookies)
        store.take(value, "api.example.test");
    QCOMPARE(store.headerFor("api.example.test", "/apitools/"), header);
}

void TestCookieStore::keepsItsStoreBounded()
{
    const auto names = [](const QByteArray& header) {
        QByteArrayList list;
        for (const QByteArray& pair : header.split(';'))
            list.append(pair.trimmed().split('=').first());
        // Splitting an empty array gives one empty piece, which would count as a cookie.
        return header.isEmpty() ? QByteArrayList() : list;
    };
    const QByteArray host = "api.example.test";

    // Fifty for a domain: an expired cookie goes first, then the least recently used (set or sent).
    CookieStore store;
    store.take("gone=1; Max-Age=0", host);
    for (int i = 0; i < 50; ++i)
        store.take("c" + QByteArray::number(i) + "=1", host);
    // This call sends all fifty, which counts as a use, so c0 has to be set again to outlive c1.
    QCOMPARE(names(store.headerFor(host, "/")).size(), 50);
    store.take("c0=2", host); // set again: now the most recently used
    store.take("late=1", host);
    QByteArrayList kept = names(store.headerFor(host, "/"));
    QCOMPARE(kept.size(), 50);
    QVERIFY(kept.contains("c0") && kept.contains("late") && !kept.contains("c1"));

    // Three thousand in all: the domain used longest ago goes first.
    CookieStore many;
    // 61 domains of 50 cookies make 3050, which is 50 over, so exactly the cookies of h0.test must
    // go.
    for (int domain = 0; domain < 61; ++domain) {
        for (int i = 0; i < 50; ++i)
            many.take("c" + QByteArray::number(i) + "=1", "h" + QByteArray::number(domain) + ".test");
    }
    QCOMPARE(many.headerFor("h0.test", "/"), QByteArray());
    QCOMPARE(names(many.headerFor("h1.test", "/")).size(), 50);
    QCOMPARE(names(many.headerFor("h60.test", "/")).size(), 50);

    // The Cookie header stays within 8 KiB, however much is stored.
    CookieStore large;
    // Each pair is 3 + 997 = 1000 bytes. Eight with their "; " between them take 8014 bytes, nine
    // would take 9016, over the 8192.
    for (int i = 0; i < 10; ++i)
        large.take("k" + QByteArray::number(i) + '=' + QByteArray(997, 'v'), host);
    const QByteArray header = large.headerFor(host, "/");
    QVERIFY(header.size() <= CookieStore::MaxHeaderBytes);
    QCOMPARE(names(header).size(), 8);
}

QTEST_GUILESS_MAIN(TestCookieStore)
#include "tst_cookiestore.moc"
