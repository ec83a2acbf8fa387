#include "search/ShopPages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <optional>

using namespace search;

Q_DECLARE_METATYPE(std::optional<search::PagesEnd>)

namespace {

// A page of the service's answer: shops named by letters, each with its own link unless its name starts with "-"
// (then it has none, and is told apart by name and credit).
QByteArray page(const char* listed, int total)
{
    QJsonArray shops;
    for (const QString& name : QString::fromLatin1(listed).split(u',', Qt::SkipEmptyParts)) {
        QJsonObject shop{{QStringLiteral("shop_title"), name}, {QStringLiteral("seller_credit"), QStringLiteral("3")}};
        if (!name.startsWith(u'-'))
            shop.insert(QStringLiteral("click_url"), QStringLiteral("http://s.test/") + name);
        shops.append(shop);
    }
    const QJsonObject response{
        {QStringLiteral("taobaoke_shops"), QJsonObject{{QStringLiteral("taobaoke_shop"), shops}}},
        {QStringLiteral("total_results"), total}};
    return QJsonDocument(QJsonObject{{QStringLiteral("taobaoke_shops_get_response"), response}})
        .toJson(QJsonDocument::Compact);
}

// The names of the shops of an answer, in order.
QString names(const QByteArray& answer)
{
    QStringList found;
    const QJsonArray shops = QJsonDocument::fromJson(answer)
                                 .object()
                                 .value(QLatin1String("taobaoke_shops_get_response"))
                                 .toObject()
                                 .value(QLatin1String("taobaoke_shops"))
                                 .toObject()
                                 .value(QLatin1String("taobaoke_shop"))
                                 .toArray();
    for (const QJsonValue& shop : shops)
        found.append(shop.toObject().value(QLatin1String("shop_title")).toString());
    return found.join(u',');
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
};

void TestShopPages::gathersPages_data()
{
    QTest::addColumn<QList<QByteArray>>("pages"); // the first, then each later page in turn
    QTest::addColumn<QString>("listed");
    QTest::addColumn<int>("repeats");
    QTest::addColumn<std::optional<PagesEnd>>("end");
    QTest::newRow("the total reached") << QList{page("a,b", 5), page("c,d", 5), page("e", 5)}
                                       << QStringLiteral("a,b,c,d,e") << 0 << std::optional(PagesEnd::Complete);
    QTest::newRow("more to come") << QList{page("a,b", 6), page("c,d", 6)} << QStringLiteral("a,b,c,d") << 0
                                  << std::optional<PagesEnd>();
    QTest::newRow("an empty page") << QList{page("a,b", 10), page("", 10)} << QStringLiteral("a,b") << 0
                                   << std::optional(PagesEnd::EmptyPage);
    QTest::newRow("only repeats") << QList{page("a,b", 10), page("b,a", 10)} << QStringLiteral("a,b") << 2
                                  << std::optional(PagesEnd::OnlyRepeats);
    QTest::newRow("repeats across pages, left out") << QList{page("a,b", 6), page("b,c", 6), page("a,d,e", 6)}
                                                    << QStringLiteral("a,b,c,d,e") << 2 << std::optional<PagesEnd>();
    QTest::newRow("without a link: the same name and credit")
        << QList{page("-x,-y", 6), page("-x,-z", 6)} << QStringLiteral("-x,-y,-z") << 1 << std::optional<PagesEnd>();
    QTest::newRow("a later page's total does not count")
        << QList{page("a", 3), page("b", 1000), page("c", 1)} << QStringLiteral("a,b,c") << 0
        << std::optional(PagesEnd::Complete);
    QTest::newRow("everything on the first page")
        << QList{page("a,b", 2)} << QStringLiteral("a,b") << 0 << std::optional(PagesEnd::Complete);
}

void TestShopPages::gathersPages()
{
    QFETCH(QList<QByteArray>, pages);
    QFETCH(QString, listed);
    QFETCH(int, repeats);
    QFETCH(std::optional<PagesEnd>, end);
    ShopPages gathered(pages.first());
    QVERIFY(gathered.isList());
    QString added = names(pages.first());
    for (qsizetype i = 1; i < pages.size(); ++i) {
        QCOMPARE(gathered.nextPage(), i + 1);
        const std::optional<PageTaken> taken = gathered.take(pages.at(i));
        QVERIFY(taken);
        if (!taken->added.isEmpty())
            added += u',' + names(gathered.answerWith(taken->added));
    }
    QCOMPARE(added, listed); // what each page adds is what the page is handed to append
    QCOMPARE(names(gathered.combined()), listed);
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
    ShopPages gathered(page("s1", 1000000));
    QCOMPARE(gathered.pageCount(), MaxPages);
    for (int number = 2; number <= MaxPages; ++number) {
        QVERIFY(!gathered.end());
        QVERIFY(gathered.take(page(QStringLiteral("s%1").arg(number).toLatin1().constData(), 1000000)));
    }
    QCOMPARE(gathered.end(), std::optional(PagesEnd::PageLimit));
    QCOMPARE(gathered.listed(), MaxPages);
    QVERIFY(!gathered.take(page("more", 1000000)));
}

// A page that is no list of shops (an error answer, no JSON) adds nothing and is the next page again; a first page
// that is none has no pages after it.
void TestShopPages::takesAPageThatIsNoListAgain()
{
    ShopPages gathered(page("a", 3));
    QVERIFY(!gathered.take(R"({"error_response":{"code":7,"msg":"App Call Limited"}})"));
    QVERIFY(!gathered.take("not json"));
    QCOMPARE(gathered.nextPage(), 2);
    QVERIFY(gathered.take(page("b", 3)));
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
        gathered.take(R"({"taobaoke_shops_get_response":{"taobaoke_shops":{"taobaoke_shop":[{"click_url":)"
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

QTEST_GUILESS_MAIN(TestShopPages)
#include "tst_shoppages.moc"
