/*
 * Drives PageLoader without a window or a network: FakeSessionPage records its fetches and
 * appends, and the test plays the partner on both sides. A test shows a first page, calls loadNext
 * or loadAll, answers the recorded fetch and, where shops were appended, answers for the results
 * page too. The last status of kind "pages" then tells how it went. The order matters, since
 * answer and pageTakes act on the last call recorded and need one to be there.
 */
#include "run/PageLoader.h"

#include "FakeSessionPage.h"
#include "ShopListText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace run;

namespace {

search::SearchOutcome outcomeOf(const QByteArray& text, search::KeyTrouble trouble = search::KeyTrouble::None)
{
    search::SearchOutcome outcome;
    outcome.text = text;
    outcome.keyTrouble = trouble;
    outcome.toolHost = QStringLiteral("127.0.0.1:8080");
    return outcome;
}

search::SearchOutcome refused()
{
    search::SearchOutcome outcome = outcomeOf({});
    // The host serves as the failure's detail too, which the row for a failed fetch expects to
    // find in the status.
    outcome.failure = search::SearchFailure{search::FailureCause::Refused, outcome.toolHost};
    return outcome;
}

QString reasonOf(const QJsonObject& status)
{
    // A missing status or reason gives an empty string, which matches none of the reasons
    // expected.
    return status.value(QLatin1String("reason")).toString();
}

} // namespace

// Loading the pages after the first: what each page's end is called, and which page comes next after it.
class TestPageLoader : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void namesWhyAPageFailed_data();
    void namesWhyAPageFailed();
    void asksAgainForAPageThePageCouldNotShow();
    void goesOnWithEveryPageAfterARetry();
    void saysWhetherEveryShopIsListed_data();
    void saysWhetherEveryShopIsListed();

private:
    void showFirstPage(const QByteArray& text);

    // Declared before the loader and so destroyed after it: the loader's hooks point into this
    // object.
    FakeSessionPage m_page;
    std::unique_ptr<PageLoader> m_loader;
};

void TestPageLoader::init()
{
    // Emptied in place before each test and each data row; the address, which the hooks capture,
    // stays the same.
    m_page = {};
    const SessionHooks hooks = m_page.hooks();
    m_loader = std::make_unique<PageLoader>(PageHooks{hooks.fetch, hooks.appendBody, hooks.writeStatus},
                                            QStringLiteral("/home/u/.config/quendrix/quendrix.conf"));
}

void TestPageLoader::showFirstPage(const QByteArray& text)
{
    m_loader->showing(search::ShopQuery{QStringLiteral("江南"), false, 4, 19}, search::ShopPages(text));
}

void TestPageLoader::namesWhyAPageFailed_data()
{
    QTest::addColumn<search::SearchOutcome>("outcome");
    QTest::addColumn<QByteArray>("failure"); // what the failure must say, among what else it says
    QTest::newRow("the service's error answer: its code and words")
        << outcomeOf(R"({"error_response":{"code":7,"msg":"App Call Limited","sub_msg":"x"}})")
        << QByteArray(R"({"kind":"service-error","code":7,"msg":"App Call Limited","sub_msg":"x"})");
    // The text alone is a service error like the one above; the key trouble set beside it goes
    // with the two settings facts expected here.
    QTest::newRow("the key turned away: the setting to mend")
        << outcomeOf(R"({"error_response":{"code":29,"msg":"Invalid app Key"}})", search::KeyTrouble::Refused)
        << QByteArray(R"({"kind":"service-error","code":29,"settingsKey":"AppKey","keySet":true})");
    QTest::newRow("no list at all") << outcomeOf("not json") << QByteArray(R"({"kind":"no-shop-list"})");
    QTest::newRow("a failed fetch") << refused() << QByteArray(R"({"kind":"refused","detail":"127.0.0.1:8080"})");
}

void TestPageLoader::namesWhyAPageFailed()
{
    QFETCH(search::SearchOutcome, outcome);
    QFETCH(QByteArray, failure);
    // Two shops shown of the six the service counts, so there is a next page to ask for.
    showFirstPage(ShopListText("a,b", 6));
    m_loader->loadNext();
    QCOMPARE(m_page.fetches.last().query.page, 2);
    m_page.answer(outcome);
    const QJsonObject status = m_page.lastPagesStatus();
    QCOMPARE(reasonOf(status), QStringLiteral("failed"));
    QCOMPARE(status.value(QLatin1String("page")).toInt(), 2);
    const QJsonObject said = status.value(QLatin1String("failure")).toObject();
    const QJsonObject facts = QJsonDocument::fromJson(failure).object();
    // Just the facts named in the row are compared, so the loader may say more; a fact it leaves
    // out reads as undefined and fails.
    for (auto fact = facts.begin(); fact != facts.end(); ++fact)
        QCOMPARE(said.value(fact.key()), fact.value());
    QVERIFY(m_page.appended.isEmpty());

    // A failed page is not passed over: page 2 is asked for again, and the count of two shows that
    // no other fetch was made in between.
    m_loader->loadNext();
    QCOMPARE(m_page.fetches.size(), 2);
    QCOMPARE(m_page.fetches.last().query.page, 2);
}

// A page whose shops the results page could not take is not counted as listed: it is asked for again.
void TestPageLoader::asksAgainForAPageThePageCouldNotShow()
{
    showFirstPage(ShopListText("a,b", 4));
    m_loader->loadNext();
    m_page.answer(ShopListText("c,d", 4));
    QCOMPARE(ShopNames(m_page.appended.last()), QStringLiteral("c,d"));
    // The shops were sent but not taken, so the number listed stays at the two of the first page.
    m_page.pageTakes(false);
    QCOMPARE(reasonOf(m_page.lastPagesStatus()), QStringLiteral("page-failed"));
    QCOMPARE(m_page.lastPagesStatus().value(QLatin1String("listed")).toInt(), 2);

    m_loader->loadNext();
    QCOMPARE(m_page.fetches.last().query.page, 2);
    m_page.answer(ShopListText("c,d", 4));
    QCOMPARE(ShopNames(m_page.appended.last()), QStringLiteral("c,d"));
    // Now 2 + 2 shops reach the service's count of 4.
    m_page.pageTakes();
    QCOMPARE(reasonOf(m_page.lastPagesStatus()), QStringLiteral("complete"));
}

// 重试 after 全部载入 loads the page that failed and every page after it.
void TestPageLoader::goesOnWithEveryPageAfterARetry()
{
    // One shop a page and a count of 4 leave pages 2, 3 and 4 to load.
    showFirstPage(ShopListText("a", 4));
    m_loader->loadAll();
    m_page.answer(ShopListText("b", 4));
    m_page.pageTakes();
    QCOMPARE(m_page.fetches.last().query.page, 3);
    m_page.answer(refused());
    QCOMPARE(reasonOf(m_page.lastPagesStatus()), QStringLiteral("failed"));

    // A single loadNext takes up the loadAll that failed: it asks for page 3 again, and page 4
    // follows without another call.
    m_loader->loadNext();
    m_page.answer(ShopListText("c", 4));
    m_page.pageTakes();
    QCOMPARE(m_page.fetches.last().query.page, 4);
    QVERIFY(m_loader->isLoading());
    m_page.answer(ShopListText("d", 4));
    m_page.pageTakes();
    QCOMPARE(reasonOf(m_page.lastPagesStatus()), QStringLiteral("complete"));
    // Pages 2, 3, 3 again and 4.
    QCOMPARE(m_page.fetches.size(), 4);
}

void TestPageLoader::saysWhetherEveryShopIsListed_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("serviceTotal");
    QTest::newRow("the count reached, as the service still says")
        << ShopListText("a,b", 4) << ShopListText("c,d", 4) << QStringLiteral("complete") << 4;
    // Four shops meet the first page's count, but the status has to go by the newer count of 9.
    QTest::newRow("a total that grew") << ShopListText("a,b", 4) << ShopListText("c,d", 9)
                                       << QStringLiteral("count-differs") << 9;
    // Three shops are shown though the service counts 2, so no further page is expected and the
    // second text is empty.
    QTest::newRow("a total too low on the first page")
        << ShopListText("a,b,c", 2) << QByteArray() << QStringLiteral("count-differs") << 2;
}

void TestPageLoader::saysWhetherEveryShopIsListed()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(QString, reason);
    QFETCH(int, serviceTotal);
    showFirstPage(first);
    m_loader->loadAll();
    // Without a second page no fetch is recorded, and answer would reach for the last entry of an
    // empty list. The status read below then has to come from showing the first page or from
    // loadAll itself.
    if (!second.isEmpty()) {
        m_page.answer(second);
        m_page.pageTakes();
    }
    const QJsonObject status = m_page.lastPagesStatus();
    QCOMPARE(reasonOf(status), reason);
    QCOMPARE(status.value(QLatin1String("serviceTotal")).toInt(), serviceTotal);
}

QTEST_GUILESS_MAIN(TestPageLoader)
#include "tst_pageloader.moc"
