/*
 * Feeds Set-Cookie values to a CookieStore, in order and as if sent by one host, then compares the
 * Cookie header it gives for a request to that host under /apitools/. The rows cover domain and
 * path matching, expiry, replacement and unusable characters; an empty header means that no cookie
 * qualifies.
 */
#include "search/CookieStore.h"

#include <QTest>

using namespace search;

class TestCookieStore : public QObject
{
    Q_OBJECT
private slots:
    void choosesCookies_data();
    void choosesCookies();
};

void TestCookieStore::choosesCookies_data()
{
    QTest::addColumn<QByteArrayList>("setCookies");
    QTest::addColumn<QByteArray>("header");
    const QByteArray host = "api.example.test";
    QTest::newRow("parent domain") << QByteArrayList{"a=1; Domain=example.test"} << QByteArray("a=1");
    // The host does end in "ple.test", but the character before it is "m", not a dot, so a plain
    // suffix comparison would wrongly match.
    QTest::newRow("domain that only ends like the host") << QByteArrayList{"a=1; Domain=ple.test"} << QByteArray();
    QTest::newRow("path below the request's folder") << QByteArrayList{"a=1; Path=/apitools/deeper"} << QByteArray();
    QTest::newRow("expired date") << QByteArrayList{"a=1; Expires=Wed, 21 Oct 2015 07:28:00 GMT"} << QByteArray();
    // Expires outranks Max-Age wherever it stands; these three rows fail if the last attribute or
    // Max-Age wins.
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
    // The new value takes the old cookie's place, so a=3 still comes before b=2.
    QTest::newRow("same name and domain replaced") << QByteArrayList{"a=1", "b=2", "a=3"} << QByteArray("a=3; b=2");
    // Only the cookie with the control character is dropped; the one after it is still sent.
    QTest::newRow("carriage return in a value") << QByteArrayList{QByteArray("a=x\ry: z"), "b=2"} << QByteArray("b=2");
    // The explicit length 5 keeps the bytes after the NUL, where a plain literal would end.
    QTest::newRow("NUL in a name") << QByteArrayList{QByteArray("g\0h=1", 5)} << QByteArray();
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

QTEST_GUILESS_MAIN(TestCookieStore)
#include "tst_cookiestore.moc"
