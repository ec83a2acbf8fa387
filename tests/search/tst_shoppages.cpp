#include "search/ShopPages.h"

#include "ShopListText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <optional>

using namespace search;

Q_DECLARE_METATYPE(std::optional<search::PagesEnd>)

namespace {

// Reads a page and keeps it, as a page that was shown is kept.
std::optional<PageTaken> take(ShopPages& pages, const QByteArray& text)
{
    std::optional<PageTaken> taken = pages.read(text);
    if (taken)
        pages.keep(*taken);
    return taken;
}

} // namespace

// The pages of one search put together: which shops are listed, and when the loading stops.
class TestShopPages : public QObject
{
    Q_OBJECT
private slots:
    void gathersPages_data();
    void gathersPages();
    void stopsAtTheLastPageTheServiceLists();
    void takesAPageThatIsNoListAgain();
    void keepsTheShopsAsTheServiceWroteThem();
    void leavesOutWhatIsNoShop();
    void holdsALargePageAsItsShopsOnly();
    void keepsOnlyAPageThatWasShown();
    void countsPagesOfAHugeTotal();
    void findsTheListByTheTextsStructure();
    void namesTheServicesErrorOnAPage();
};

void TestShopPages::gathersPages_data()
{
    QTest::addColumn<QList<QByteArray>>("pages"); // the first, then each later page in turn
    QTest::addColumn<QString>("listed");
    QTest::addColumn<int>("repeats");
    QTest::addColumn<std::optional<PagesEnd>>("end");
    QTest::newRow("the total reached") << QList{ShopListText("a,b", 5), ShopListText("c,d", 5), ShopListText("e", 5)}
                                       << QStringLiteral("a,b,c,d,e") << 0 << std::optional(PagesEnd::Complete);
    QTest::newRow("more to come") << QList{ShopListText("a,b", 6), ShopListText("c,d", 6)} << QStringLiteral("a,b,c,d")
                                  << 0 << std::optional<PagesEnd>();
    QTest::newRow("an empty page") << QList{ShopListText("a,b", 10), ShopListText("", 10)} << QStringLiteral("a,b") << 0
                                   << std::optional(PagesEnd::EmptyPage);
    QTest::newRow("only repeats") << QList{ShopListText("a,b", 10), ShopListText("b,a", 10)} << QStringLiteral("a,b")
                                  << 2 << std::optional(PagesEnd::OnlyRepeats);
    QTest::newRow("repeats across pages, left out")
        << QList{ShopListText("a,b", 8), ShopListText("b,c", 8), ShopListText("a,d,e", 8)}
        << QStringLiteral("a,b,c,d,e") << 2 << std::optional<PagesEnd>();
    QTest::newRow("every page the service counts read, with repeats: not every shop")
        << QList{ShopListText("a,b", 6), ShopListText("b,c", 6), ShopListText("a,d", 6)} << QStringLiteral("a,b,c,d")
        << 2 << std::optional(PagesEnd::CountDiffers);
    QTest::newRow("without a link: the same name and credit")
        << QList{ShopListText("-x,-y", 6), ShopListText("-x,-z", 6)} << QStringLiteral("-x,-y,-z") << 1
        << std::optional<PagesEnd>();
    QTest::newRow("a later page's total does not count to stop, but is the last word")
        << QList{ShopListText("a", 3), ShopListText("b", 1000), ShopListText("c", 3)} << QStringLiteral("a,b,c") << 0
        << std::optional(PagesEnd::Complete);
    QTest::newRow("a total that grew: not every shop")
        << QList{ShopListText("a", 3), ShopListText("b", 3), ShopListText("c", 5)} << QStringLiteral("a,b,c") << 0
        << std::optional(PagesEnd::CountDiffers);
    QTest::newRow("a total too low: not every shop")
        << QList{ShopListText("a,b,c", 2)} << QStringLiteral("a,b,c") << 0 << std::optional(PagesEnd::CountDiffers);
    QTest::newRow("repeats on the first page, left out and counted")
        << QList{ShopListText("a,b,a,b", 6), ShopListText("c,d,e,f", 6)} << QStringLiteral("a,b,c,d,e,f") << 2
        << std::optional(PagesEnd::Complete);
    QTest::newRow("one page by the service's count, with repeats")
        << QList{ShopListText("a,b,a", 3)} << QStringLiteral("a,b") << 1 << std::optional(PagesEnd::CountDiffers);
    QTest::newRow("everything on the first page")
        << QList{ShopListText("a,b", 2)} << QStringLiteral("a,b") << 0 << std::optional(PagesEnd::Complete);
}

void TestShopPages::gathersPages()
{
    QFETCH(QList<QByteArray>, pages);
    QFETCH(QString, listed);
    QFETCH(int, repeats);
    QFETCH(std::optional<PagesEnd>, end);
    ShopPages gathered(pages.first());
    QVERIFY(gathered.isList());
    QString added = ShopNames(gathered.firstAnswer(pages.first()));
    for (qsizetype i = 1; i < pages.size(); ++i) {
        QCOMPARE(gathered.nextPage(), i + 1);
        const std::optional<PageTaken> taken = take(gathered, pages.at(i));
        QVERIFY(taken);
        if (!taken->added.isEmpty())
            added += u',' + ShopNames(gathered.answerWith(taken->added));
    }
    QCOMPARE(added, listed); // what each page adds is what the page is handed to append
    QCOMPARE(ShopNames(gathered.combined()), listed);
    QCOMPARE(gathered.repeats(), repeats);
    QCOMPARE(gathered.end(), end);
    const QJsonValue total = QJsonDocument::fromJson(gathered.combined())
                                 .object()
                                 .value(QLatin1String("taobaoke_shops_get_response"))
                                 .toObject()
                                 .value(QLatin1String("total_results"));
    QCOMPARE(total, QJsonDocument::fromJson(pages.first())
                        .object()
                        .value(QLatin1String("taobaoke_shops_get_response"))
                        .toObject()
                        .value(QLatin1String("total_results")));
}

// However many shops the service says it found, page 100 is the last: no loop without an end.
void TestShopPages::stopsAtTheLastPageTheServiceLists()
{
    ShopPages gathered(ShopListText("s1", 1000000));
    QCOMPARE(gathered.pageCount(), MaxPages);
    for (int number = 2; number <= MaxPages; ++number) {
        QVERIFY(!gathered.end());
        QVERIFY(take(gathered, ShopListText(QStringLiteral("s%1").arg(number).toLatin1().constData(), 1000000)));
    }
    QCOMPARE(gathered.end(), std::optional(PagesEnd::PageLimit));
    QCOMPARE(gathered.listed(), MaxPages);
    QVERIFY(!take(gathered, ShopListText("more", 1000000)));
}

// A page that is no list of shops (an error answer, no JSON) adds nothing and is the next page again; a first page
// that is none has no pages after it.
void TestShopPages::takesAPageThatIsNoListAgain()
{
    ShopPages gathered(ShopListText("a", 3));
    QVERIFY(!take(gathered, R"({"error_response":{"code":7,"msg":"App Call Limited"}})"));
    QVERIFY(!take(gathered, "not json"));
    QCOMPARE(gathered.nextPage(), 2);
    QVERIFY(take(gathered, ShopListText("b", 3)));
    QCOMPARE(gathered.listed(), 2);

    const ShopPages refused(R"({"error_response":{"code":29,"msg":"Invalid app Key"}})");
    QVERIFY(!refused.isList());
    QVERIFY(refused.end());
}

// The answer made of the pages is the first page's text around every shop as its page wrote it: nothing in a shop
// is written anew (not even what looks like the list's end inside a name), and a first page without a list of shops
// (it found none) still frames one.
void TestShopPages::keepsTheShopsAsTheServiceWroteThem()
{
    const QByteArray first = R"({ "taobaoke_shops_get_response" : { "taobaoke_shops" : { "taobaoke_shop" : [ )"
                             R"({"shop_title" : "a ], {\"b\"}", "click_url":"http://s.test/1", "n":[1, {"x":2}]} ] },)"
                             R"( "total_results" : "3" } })";
    ShopPages gathered(first);
    QCOMPARE(gathered.total(), 3);
    const std::optional<PageTaken> taken =
        take(gathered, R"({"taobaoke_shops_get_response":{"taobaoke_shops":{"taobaoke_shop":[{"click_url":)"
                       R"("http://s.test/2",  "shop_title":"b"}]},"total_results":3}})");
    QVERIFY(taken);
    QCOMPARE(gathered.combined(),
             QByteArray(R"({ "taobaoke_shops_get_response" : { "taobaoke_shops" : { "taobaoke_shop" : [)"
                        R"({"shop_title" : "a ], {\"b\"}", "click_url":"http://s.test/1", "n":[1, {"x":2}]},)"
                        R"({"click_url":"http://s.test/2",  "shop_title":"b"}] }, "total_results" : "3" } })"));
    QCOMPARE(QJsonDocument::fromJson(gathered.combined()).isNull(), false);

    const ShopPages listless(R"({"taobaoke_shops_get_response":{"total_results":2}})");
    QVERIFY(listless.isList());
    QCOMPARE(listless.end(), std::optional(PagesEnd::EmptyPage));
    QCOMPARE(listless.answerWith({R"({"shop_title":"a"})"}),
             QByteArray(R"({"taobaoke_shops_get_response":{"taobaoke_shops":{"taobaoke_shop":[{"shop_title":"a"}]},)"
                        R"("total_results":2}})"));
}

// A page read but never kept (the results page could not show it) leaves the list as it was and is next again.
// An entry of the list that is no object is no shop, for the page as for the history: the first answer leaves it
// out, so the positions both count are the same.
void TestShopPages::leavesOutWhatIsNoShop()
{
    const QByteArray first = R"({"taobaoke_shops_get_response":{"taobaoke_shops":{"taobaoke_shop":[)"
                             R"({"shop_title":"甲","click_url":"http://s.test/1"},[],null,"乙",7,)"
                             R"({"shop_title":"丙","click_url":"http://s.test/3"}]},"total_results":2}})";
    const ShopPages gathered(first);
    QCOMPARE(gathered.listed(), 2);
    QCOMPARE(ShopNames(gathered.firstAnswer(first)), QStringLiteral("甲,丙"));
    QCOMPARE(ShopList(gathered.firstAnswer(first)).size(), 2);
    QCOMPARE(gathered.end(), std::optional(PagesEnd::Complete));
    // A list of no shop at all, with no total, is still one page.
    const ShopPages none(R"({"taobaoke_shops_get_response":{"taobaoke_shops":{"taobaoke_shop":[1]}}})");
    QCOMPARE(none.pageCount(), 1);
}

// Pages with megabytes beside a few shops are held as those shops: --pages 20 of them is not twenty times their text.
void TestShopPages::holdsALargePageAsItsShopsOnly()
{
    const auto padded = [](const char* shops) {
        QByteArray page = ShopListText(shops, 9);
        page.insert(page.lastIndexOf('}'), ",\"padding\":\"" + QByteArray(1024 * 1024, 'x') + '"');
        return page;
    };
    ShopPages gathered(padded("a,b"));
    for (const char* shops : {"c,d", "e,f", "g,h"})
        QVERIFY(take(gathered, padded(shops)));
    QCOMPARE(ShopNames(gathered.combined()), QStringLiteral("a,b,c,d,e,f,g,h"));
    QVERIFY2(gathered.heldBytes() < 64 * 1024, qPrintable(QString::number(gathered.heldBytes())));
}

void TestShopPages::keepsOnlyAPageThatWasShown()
{
    ShopPages gathered(ShopListText("a", 2));
    QVERIFY(gathered.read(ShopListText("b", 2)));
    QCOMPARE(gathered.listed(), 1);
    QCOMPARE(gathered.nextPage(), 2);
    QVERIFY(!gathered.end());
    QVERIFY(take(gathered, ShopListText("b", 2)));
    QCOMPARE(gathered.end(), std::optional(PagesEnd::Complete));
}

void TestShopPages::countsPagesOfAHugeTotal()
{
    QCOMPARE(ShopPages(ShopListText("a,b,c", 2147483647)).pageCount(), MaxPages);
    QCOMPARE(ShopPages(R"({"taobaoke_shops_get_response":{"taobaoke_shops":{"taobaoke_shop":[{"shop_title":"a"}]},)"
                       R"("total_results":"99999999999"}})")
                 .total(),
             2147483647);
}

// The list is the member taobaoke_shop of taobaoke_shops of the response, wherever else that name stands first.
void TestShopPages::findsTheListByTheTextsStructure()
{
    const QByteArray first =
        R"({"taobaoke_shops_get_response":{"note":{"taobaoke_shop":["x"]},"taobaoke_shops":{"taobaoke_shop":)"
        R"([{"shop_title":"a","click_url":"http://s.test/a"}]},"total_results":2}})";
    ShopPages gathered(first);
    QVERIFY(take(gathered, ShopListText("b", 2)));
    QCOMPARE(ShopNames(gathered.combined()), QStringLiteral("a,b"));
    QVERIFY(gathered.combined().contains(R"("note":{"taobaoke_shop":["x"]})"));
}

void TestShopPages::namesTheServicesErrorOnAPage()
{
    const SearchFailure limited =
        NoListFailure(R"({"error_response":{"code":7,"msg":"App Call Limited","sub_msg":"每天调用次数已满"}})",
                      QStringLiteral("h:1"));
    QCOMPARE(limited.cause, FailureCause::ServiceError);
    QCOMPARE(DescribeFailure(limited), QStringLiteral("h:1 answered error 7: App Call Limited (每天调用次数已满)"));
    QCOMPARE(NoListFailure("not json", QStringLiteral("h:1")).cause, FailureCause::NoShopList);
}

QTEST_GUILESS_MAIN(TestShopPages)
#include "tst_shoppages.moc"
