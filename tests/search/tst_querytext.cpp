/*
 * Pins down, byte for byte, the query text and request target a shop search sends, along with the
 * parsers and helpers around them: credit levels, endpoints, printable settings and the
 * recognition of a refused key. Most checks are table-driven: a function ending in _data fills
 * rows, and QTest runs the function of the same name once per row, fetching columns by name and
 * type. A column's name and type therefore have to agree in both functions. The tests share no
 * members, so they do not depend on the order they run in.
 */
#include "http/Endpoint.h"
#include "search/CreditLevels.h"
#include "search/QueryText.h"
#include "search/ShopSearch.h"
#include "search/ToolAddress.h"

#include <QTest>

using namespace http;
using namespace search;

// QTest stores table cells by meta type, so a whole ShopQuery can be a column only once it is
// declared as one. The macro has to stand at global scope, hence the qualified name.
Q_DECLARE_METATYPE(search::ShopQuery)

class TestQueryText : public QObject
{
    Q_OBJECT
private slots:
    void composes_data();
    void composes();
    void composesTheFiguresAskedFor_data();
    void composesTheFiguresAskedFor();
    void ordersCreditRange();
    void parsesCreditLevels_data();
    void parsesCreditLevels();
    void buildsToolTarget();
    void parsesEndpoints_data();
    void parsesEndpoints();
    void showsSettingsPrintable();
    void tellsAKeyRefusal_data();
    void tellsAKeyRefusal();
};

// Levels are indexes into names that run in groups of five: heart, diamond, crown, goldencrown.
// Dividing by 5 gives the group and the remainder plus 1 the number, so 14 is group 2, remainder
// 4: 5crown. The order of the pieces is part of what is expected.
void TestQueryText::composes_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<bool>("mall");
    QTest::addColumn<int>("lowest");
    QTest::addColumn<int>("highest");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("page");

    // Without a keyword, cid=0 takes the keyword's place; page 1 is left implicit, with no
    // page_no.
    QTest::newRow("empty keyword means every category")
        << QString() << false << 4 << 19 << QByteArray("cid=0&start_credit=5heart&end_credit=5goldencrown&pid=31415926")
        << 1;
    QTest::newRow("keyword and mall with equal levels")
        << QStringLiteral("abc") << true << 0 << 0
        << QByteArray("keyword=abc&only_mall=true&start_credit=1heart&end_credit=1heart&pid=31415926") << 1;
    // Left raw, & or = would split the keyword into further parameters, # would end the query, and
    // + could be read back as a space. A space itself becomes %20, not +.
    QTest::newRow("reserved characters stay inside the keyword")
        << QStringLiteral("a&b=c+d#e%f g") << true << 5 << 14
        << QByteArray("keyword=a%26b%3Dc%2Bd%23e%25f%20g&only_mall=true&start_credit=1diamond&end_credit=5crown"
                      "&pid=31415926")
        << 1;
    // The keyword is not trimmed: only a truly empty one turns into cid=0.
    QTest::newRow("spaces alone are a keyword")
        << QStringLiteral("   ") << false << 4 << 19
        << QByteArray("keyword=%20%20%20&start_credit=5heart&end_credit=5goldencrown&pid=31415926") << 1;
    QTest::newRow("unreserved characters stand as they are")
        << QStringLiteral("A-z.0_9~") << false << 10 << 15
        << QByteArray("keyword=A-z.0_9~&start_credit=1crown&end_credit=1goldencrown&pid=31415926") << 1;
    QTest::newRow("Chinese keyword as UTF-8 escapes")
        << QStringLiteral("中文") << false << 4 << 19
        << QByteArray("keyword=%E4%B8%AD%E6%96%87&start_credit=5heart&end_credit=5goldencrown&pid=31415926") << 1;
    // In a QString this character is two units, a surrogate pair, which must be encoded together;
    // each half escaped by itself would not be valid UTF-8.
    QTest::newRow("character beyond U+FFFF as four bytes")
        << QString::fromUtf8("\xF0\x9F\x98\x80") << false << 4 << 19
        << QByteArray("keyword=%F0%9F%98%80&start_credit=5heart&end_credit=5goldencrown&pid=31415926") << 1;
    // Half a pair has no UTF-8 form. It becomes a question mark, escaped as %3F, and the letter
    // after it survives.
    QTest::newRow("lone surrogate in the keyword")
        << (QString(QChar(0xD800)) + u'a') << false << 4 << 19
        << QByteArray("keyword=%3Fa&start_credit=5heart&end_credit=5goldencrown&pid=31415926") << 1;
    // A later page is the same query with its number at the end.
    QTest::newRow("the second page")
        << QStringLiteral("abc") << true << 0 << 0
        << QByteArray("keyword=abc&only_mall=true&start_credit=1heart&end_credit=1heart&pid=31415926&page_no=2") << 2;
    QTest::newRow("the last page the service lists")
        << QString() << false << 4 << 19
        << QByteArray("cid=0&start_credit=5heart&end_credit=5goldencrown&pid=31415926&page_no=100") << 100;
}

void TestQueryText::composes()
{
    QFETCH(QString, keyword);
    QFETCH(bool, mall);
    QFETCH(int, lowest);
    QFETCH(int, highest);
    QFETCH(QByteArray, expected);
    QFETCH(int, page);
    // The braces fill the query by position. Lowest, highest and page are all ints, so swapping
    // them would still compile and only show up as wrong text.
    QCOMPARE(ComposeQueryText({keyword, mall, lowest, highest, page}), expected);
}

void TestQueryText::composesTheFiguresAskedFor_data()
{
    QTest::addColumn<ShopQuery>("query");
    QTest::addColumn<QByteArray>("after"); // what follows "...&pid=31415926"
    QTest::addColumn<bool>("figures");
    // The test function's fixed prefix is this query's text: no keyword gives cid=0, 4 gives
    // 5heart and 19 gives 5goldencrown. Changing a value here breaks every row.
    const ShopQuery plain{QString(), false, 4, 19};
    // Each row changes its own copy of the plain query, so nothing set for one row leaks into the
    // next.
    const auto with = [&](auto change) {
        ShopQuery query = plain;
        change(query);
        return query;
    };
    QTest::newRow("nothing asked: the query as the fetch rules fix it") << plain << QByteArray() << false;
    // Details narrow nothing, so the query text stays the same, yet they count as asking for
    // figures, which lengthens the field list of the request target.
    QTest::newRow("details alone change no query piece")
        << with([](ShopQuery& q) { q.details = true; }) << QByteArray() << true;
    // An end of a range that is not set is left out altogether rather than sent as zero.
    QTest::newRow("a lowest commission sends its start only")
        << with([](ShopQuery& q) { q.commission.from = 550; }) << QByteArray("&start_commissionrate=550") << true;
    QTest::newRow("a highest item count sends its end only")
        << with([](ShopQuery& q) { q.items.to = 300; }) << QByteArray("&end_auctioncount=300") << true;
    QTest::newRow("every range, in the service's order")
        << with([](ShopQuery& q) {
               q.commission = {100, 2000};
               q.promotions = {5, 10};
               q.items = {1, 2};
           })
        << QByteArray("&start_commissionrate=100&end_commissionrate=2000&start_totalaction=5&end_totalaction=10"
                      "&start_auctioncount=1&end_auctioncount=2")
        << true;
    // Descending is what an order means unless ascending is set. The sort field is spelled
    // total_auction while the range parameters say totalaction, so neither name can be built from
    // the other.
    QTest::newRow("an order, highest first") << with([](ShopQuery& q) { q.order = FigureOrder::Promotions; })
                                             << QByteArray("&sort_field=total_auction&sort_type=desc") << true;
    QTest::newRow("an order, lowest first") << with([](ShopQuery& q) {
        q.order = FigureOrder::Commission;
        q.ascending = true;
    }) << QByteArray("&sort_field=commission_rate&sort_type=asc")
                                            << true;
    // Combines an open range, a full range, an order and a page to fix their sequence; page_no
    // stays last even when figures are asked for.
    QTest::newRow("the ranges and the order before the page")
        << with([](ShopQuery& q) {
               q.commission = {550, 2000};
               q.promotions.from = 100;
               q.order = FigureOrder::Items;
               q.page = 3;
           })
        << QByteArray("&start_commissionrate=550&end_commissionrate=2000&start_totalaction=100"
                      "&sort_field=auction_count&sort_type=desc&page_no=3")
        << true;
}

void TestQueryText::composesTheFiguresAskedFor()
{
    QFETCH(ShopQuery, query);
    QFETCH(QByteArray, after);
    QFETCH(bool, figures);
    QCOMPARE(ComposeQueryText(query), "cid=0&start_credit=5heart&end_credit=5goldencrown&pid=31415926" + after);
    QCOMPARE(query.asksFigures(), figures);
    const ToolAddress tool({"example.test", 80}, "k");
    // Comparing with the column checks both ways: rows that ask for figures must have the long
    // field list, the others must not. The ampersands at both ends make the match cover the
    // complete list, not the start of a longer one.
    QCOMPARE(tool.requestTarget({}, query.asksFigures())
                 .contains("&fields=shop_title,click_url,seller_credit,shop_type,user_id,seller_nick,commission_rate,"
                           "total_auction,auction_count&"),
             figures);
}

// The range is put in order in place, and the result says whether a swap took place: 19 and 4
// become 4 and 19 with true, and a second call finds nothing to do. Equal ends are already in
// order.
void TestQueryText::ordersCreditRange()
{
    int lowest = 19, highest = 4;
    QVERIFY(OrderCreditRange(lowest, highest));
    QCOMPARE(std::pair(lowest, highest), std::pair(4, 19));
    QVERIFY(!OrderCreditRange(lowest, highest));
    int same = 7, alsoSame = 7;
    QVERIFY(!OrderCreditRange(same, alsoSame));
    QCOMPARE(std::pair(same, alsoSame), std::pair(7, 7));
}

void TestQueryText::parsesCreditLevels_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("expected"); // -1: rejected
    QTest::newRow("first name") << QByteArray("1heart") << 0;
    QTest::newRow("last name") << QByteArray("5goldencrown") << 19;
    // Digits are taken as the index itself, so 7 stays 7; the valid indexes end at 19, which makes
    // 20 the first one refused.
    QTest::newRow("index") << QByteArray("7") << 7;
    QTest::newRow("index past the end") << QByteArray("20") << -1;
    QTest::newRow("negative index") << QByteArray("-1") << -1;
    QTest::newRow("unknown name") << QByteArray("6heart") << -1;
    QTest::newRow("names are case-sensitive") << QByteArray("1Heart") << -1;
    QTest::newRow("empty") << QByteArray() << -1;
}

void TestQueryText::parsesCreditLevels()
{
    QFETCH(QByteArray, text);
    QFETCH(int, expected);
    // A rejected text yields no value, folded here into -1. That lies outside the levels 0 to 19,
    // so it cannot be mistaken for a parsed one.
    QCOMPARE(ParseCreditLevel(text).value_or(-1), expected);
}

void TestQueryText::buildsToolTarget()
{
    // This key is already percent-encoded and has to pass through as it is; escaping it again
    // would turn each % into %25.
    const ToolAddress tool({"example.test", 80}, "%E4%B8%AD%E6%96%87%E6%B5%8B%E8%AF%95");
    // One key fills both app_key and app_secret, and the query text follows the last ampersand
    // unchanged.
    QCOMPARE(tool.requestTarget("cid=0&x=1"),
             QByteArray("/apitools/getResult.htm?format=json&method=taobao.taobaoke.shops.get&restId=2&api_soure=0"
                        "&app_key=%E4%B8%AD%E6%96%87%E6%B5%8B%E8%AF%95&app_secret=%E4%B8%AD%E6%96%87%E6%B5%8B%E8%AF%95"
                        "&sip_http_method=GET&codeType=PHP&fields=shop_title,click_url,seller_credit,shop_type&"
                        "cid=0&x=1"));
    // A key that is not in its wire form cannot break the request line or add a parameter.
    const ToolAddress odd({"example.test", 80}, "a b&c\r\nX: y");
    QVERIFY(odd.requestTarget({}).contains("app_key=a%20b%26c%0D%0AX%3A%20y&app_secret=a%20b%26c%0D%0AX%3A%20y&"));
}

void TestQueryText::parsesEndpoints_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("host"); // empty: rejected
    QTest::addColumn<int>("port");
    QTest::newRow("host alone") << QStringLiteral("api.example.test") << QByteArray("api.example.test") << 80;
    QTest::newRow("host and port") << QStringLiteral("127.0.0.1:8080") << QByteArray("127.0.0.1") << 8080;
    QTest::newRow("port out of range") << QStringLiteral("host:70000") << QByteArray() << 0;
    QTest::newRow("a path") << QStringLiteral("host/x") << QByteArray() << 0;
    QTest::newRow("a space") << QStringLiteral("ho st") << QByteArray() << 0;
    QTest::newRow("empty") << QString() << QByteArray() << 0;
    QTest::newRow("a name with hyphens and digits")
        << QStringLiteral("api-2.example.test:81") << QByteArray("api-2.example.test") << 81;
    // These are digits to Unicode, so a check such as QChar::isDigit would accept them; only ASCII
    // digits make a port.
    QTest::newRow("full-width digits") << QStringLiteral("127.0.0.1:\uFF18\uFF10") << QByteArray() << 0;
    QTest::newRow("a bare 32-bit number") << QStringLiteral("2130706433") << QByteArray() << 0;
    QTest::newRow("a hexadecimal address") << QStringLiteral("0x7f.0.0.1") << QByteArray() << 0;
    QTest::newRow("a shortened address") << QStringLiteral("127.1") << QByteArray() << 0;
    QTest::newRow("an octet with a leading zero") << QStringLiteral("127.000.0.1") << QByteArray() << 0;
    QTest::newRow("an octet over 255") << QStringLiteral("127.0.0.256") << QByteArray() << 0;
    QTest::newRow("a port with trailing characters") << QStringLiteral("host:80x") << QByteArray() << 0;
    QTest::newRow("port 0") << QStringLiteral("host:0") << QByteArray() << 0;
    QTest::newRow("an empty port") << QStringLiteral("host:") << QByteArray() << 0;
    QTest::newRow("an IPv6 literal") << QStringLiteral("[::1]:80") << QByteArray() << 0;
    QTest::newRow("a name that is not ASCII") << QStringLiteral("例子.test") << QByteArray() << 0;
    QTest::newRow("a label with a leading hyphen") << QStringLiteral("-a.test") << QByteArray() << 0;
    // The host is written into a header, where a line break would end the line early.
    QTest::newRow("a line break") << QStringLiteral("host\n:80") << QByteArray() << 0;
}

void TestQueryText::parsesEndpoints()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, host);
    QFETCH(int, port);
    const auto endpoint = ParseEndpoint(text);
    QCOMPARE(endpoint.has_value(), !host.isEmpty());
    if (endpoint) {
        QCOMPARE(endpoint->host, host);
        QCOMPARE(int(endpoint->port), port);
        QCOMPARE(endpoint->hostHeader(), port == 80 ? host : host + ':' + QByteArray::number(port));
    }
}

void TestQueryText::showsSettingsPrintable()
{
    // Control characters become \x and two lowercase hex digits, so the escape sequence cannot
    // colour a terminal, while the printable non-ASCII character stays readable.
    QCOMPARE(Printable(QStringLiteral("a\nb\x1B[31m\u7F51")), QStringLiteral("a\\x0ab\\x1b[31m\u7F51"));
}

void TestQueryText::tellsAKeyRefusal_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("refused");
    QTest::newRow("the tool's message") << QByteArray(R"({"error_response":{"code":29,"msg":"Invalid app Key"}})")
                                        << true;
    // The main message says nothing of the key here, so the sub-message has to be searched too,
    // and leading white space must not hide the error.
    QTest::newRow("in the sub-message, after white space")
        << QByteArray(" \n{\"error_response\":{\"msg\":\"Remote service error\",\"sub_msg\":\"appkey not exists\"}}")
        << true;
    QTest::newRow("app_key") << QByteArray(R"({"error_response":{"msg":"Missing app_key"}})") << true;
    QTest::newRow("an error about something else")
        << QByteArray(R"({"error_response":{"msg":"Missing required arguments:keyword"}})") << false;
    // Wording about a key is not enough: it counts only inside an error_response, since shop
    // titles can say anything.
    QTest::newRow("a list of shops that names the key")
        << QByteArray(R"({"taobaoke_shops_get_response":{"shop_title":"app key"}})") << false;
    // Both closing braces are missing, so this is not valid JSON and is not taken as a refusal
    // despite its wording.
    QTest::newRow("an error answer cut short") << QByteArray(R"({"error_response":{"msg":"Invalid app Key")") << false;
    QTest::newRow("empty") << QByteArray() << false;
    // Error answers are a few hundred bytes; a large text that starts like one is not parsed, whatever it says.
    QTest::newRow("a long text that starts like an error")
        << R"({"error_response":{"msg":"Invalid app Key","filler":")" + QByteArray(MaxErrorAnswerSize, 'x') + R"("}})"
        << false;
}

void TestQueryText::tellsAKeyRefusal()
{
    QFETCH(QByteArray, payload);
    // QTEST compares the result with the column named here, so that column needs no QFETCH.
    QTEST(RefusesAppKey(payload), "refused");
}

// Runs on a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestQueryText)
#include "tst_querytext.moc"
