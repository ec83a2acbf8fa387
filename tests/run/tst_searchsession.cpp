#include "run/SearchSession.h"

#include "FakeSessionPage.h"
#include "ShopListText.h"

#include <QSignalSpy>
#include <QTest>

using namespace run;

// A search and the pages after it: the rules between the two.
class TestSearchSession : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void showsTheFirstPageWithoutItsRepeats();
    void aNewSearchEndsTheLoadingAndSaysSo();
    void newSettingsEndTheLoading();
    void escapeEndsTheSearchThenTheLoading();

private:
    // Searches, and lets the page show the first page: 2 shops of `total`.
    void showFirstPage(int total);
    QString lastPagesReason() const { return m_page.lastPagesStatus().value(QLatin1String("reason")).toString(); }

    FakeSessionPage m_page;
    std::unique_ptr<SearchSession> m_session;
};

void TestSearchSession::init()
{
    m_page = {};
    m_session = std::make_unique<SearchSession>(m_page.hooks(), QStringLiteral("/home/u/.config/quendrix.conf"));
}

void TestSearchSession::showFirstPage(int total)
{
    m_session->search();
    m_page.answer(ShopListText("a,b", total));
    m_page.pageTakes();
    QVERIFY(!m_session->isRunning());
}

// The page lists a shop once, as the command line does, and the repeats are counted with those of later pages.
void TestSearchSession::showsTheFirstPageWithoutItsRepeats()
{
    m_session->search();
    m_page.answer(ShopListText("a,b,a", 4));
    QCOMPARE(ShopNames(m_page.bodies.last()), QStringLiteral("a,b"));
    m_page.pageTakes();
    m_session->loadNext();
    m_page.answer(ShopListText("c,b", 4));
    m_page.pageTakes();
    QCOMPARE(m_page.lastPagesStatus().value(QLatin1String("repeats")).toInt(), 2);
    QCOMPARE(m_page.lastPagesStatus().value(QLatin1String("listed")).toInt(), 3);
}

// The list still shown after a new search that is cancelled says its loading ended, and can load on.
void TestSearchSession::aNewSearchEndsTheLoadingAndSaysSo()
{
    QSignalSpy stopped(m_session.get(), &SearchSession::loadingStopped);
    m_page.keyword = QStringLiteral("old");
    showFirstPage(80);
    m_session->loadAll();
    const FakeSessionPage::Fetch pageTwo = m_page.fetches.last();
    QCOMPARE(pageTwo.query.page, 2);

    m_page.keyword = QStringLiteral("new");
    m_session->search();
    QVERIFY(pageTwo.stop.stop_requested());
    QCOMPARE(stopped.size(), 1);
    QCOMPARE(lastPagesReason(), QStringLiteral("cancelled"));
    QVERIFY(m_session->escape());
    QVERIFY(!m_session->isRunning());
    QVERIFY(!m_session->isLoading());

    pageTwo.done(FakeSessionPage::found(ShopListText("c,d", 80)));
    QCoreApplication::sendPostedEvents();
    QVERIFY(m_page.appended.isEmpty());

    m_session->loadNext();
    QCOMPARE(m_page.fetches.last().query.page, 2);
    QCOMPARE(m_page.fetches.last().query.keyword, QStringLiteral("old"));
}

// A page asked of one host is not appended to a list once the settings point at another.
void TestSearchSession::newSettingsEndTheLoading()
{
    showFirstPage(80);
    m_session->loadAll();
    const FakeSessionPage::Fetch pageTwo = m_page.fetches.last();
    m_session->settingsChanged();
    QVERIFY(!m_session->isLoading());
    QVERIFY(pageTwo.stop.stop_requested());
    QCOMPARE(lastPagesReason(), QStringLiteral("cancelled"));
    pageTwo.done(FakeSessionPage::found(ShopListText("c,d", 80)));
    QCoreApplication::sendPostedEvents();
    QVERIFY(m_page.appended.isEmpty());
}

void TestSearchSession::escapeEndsTheSearchThenTheLoading()
{
    QVERIFY(!m_session->escape());
    showFirstPage(80);
    m_session->loadAll();
    QVERIFY(m_session->escape());
    QVERIFY(!m_session->isLoading());
    QCOMPARE(lastPagesReason(), QStringLiteral("cancelled"));
    QVERIFY(!m_session->escape());
}

QTEST_GUILESS_MAIN(TestSearchSession)
#include "tst_searchsession.moc"
