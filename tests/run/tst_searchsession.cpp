#include "run/SearchSession.h"

#include "FakeSessionPage.h"
#include "ShopListText.h"

#include "history/AnswerShops.h"
#include "run/RunStatus.h"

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
    void newSettingsEndTheLoading_data();
    void newSettingsEndTheLoading();
    void escapeEndsTheSearchThenTheLoading();
    void tellsTheHistoryOnlyWhatThePageTook();
    void tellsChangesOnlyOfTheListShown();
    void listingTheKeptEndsTheSearchAndTheLoading();
    void loadsOnOnceTheHistoryGoes();
    void showsAKeptListAsItsOwn();
    void searchesAKeptListOnlyWhenAsked();
    void searchesWithTheFigureInputs();

private:
    // The kept search 7, 鞋包 among mall shops, shown from the history.
    void showKept();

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
    m_session = std::make_unique<SearchSession>(m_page.hooks(), QStringLiteral("/home/u/.config/quendrix.conf"),
                                                m_page.keptHooks());
}

void TestSearchSession::showKept()
{
    m_session->showKept(7);
    QVERIFY(!m_page.loads.isEmpty());
    history::KeptSearch kept;
    kept.inputs = {QStringLiteral("鞋包"), 2, 9, true, QStringLiteral("127.0.0.1:8080")};
    kept.ran = QDateTime(QDate(2027, 1, 2), QTime(5, 49));
    kept.total = 2;
    kept.pages = 1;
    kept.shops = {{QStringLiteral("甲"), QStringLiteral("http://s.test/1"), 5, QStringLiteral("C")},
                  {QStringLiteral("乙"), QStringLiteral("http://s.test/2"), 3, QStringLiteral("B")}};
    m_page.loads.last()(kept);
    m_page.pageTakes();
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

void TestSearchSession::newSettingsEndTheLoading_data()
{
    QTest::addColumn<bool>("newHost");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a new key: the list loads on") << false << QStringLiteral("cancelled");
    QTest::newRow("a new host: the list can only be searched again") << true << QStringLiteral("host-changed");
}

// A page asked with the old settings is not appended; pages of another host are never added to the old host's list.
void TestSearchSession::newSettingsEndTheLoading()
{
    QFETCH(bool, newHost);
    QFETCH(QString, reason);
    showFirstPage(80);
    m_session->loadAll();
    const FakeSessionPage::Fetch pageTwo = m_page.fetches.last();
    m_session->settingsChanged(newHost);
    QVERIFY(!m_session->isLoading());
    QVERIFY(pageTwo.stop.stop_requested());
    QCOMPARE(lastPagesReason(), reason);
    pageTwo.done(FakeSessionPage::found(ShopListText("c,d", 80)));
    QCoreApplication::sendPostedEvents();
    QVERIFY(m_page.appended.isEmpty());

    const qsizetype fetches = m_page.fetches.size();
    m_session->loadAll();
    QCOMPARE(m_page.fetches.size(), fetches + (newHost ? 0 : 1));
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

// The history keeps what the page shows: nothing it could not take, and a search the window ran by itself as such.
void TestSearchSession::tellsTheHistoryOnlyWhatThePageTook()
{
    m_session->documentComplete();
    m_page.answer(ShopListText("a,b", 80));
    QVERIFY(m_page.firstPages.isEmpty());
    m_page.pageTakes(false);
    QVERIFY(m_page.firstPages.isEmpty());
    QTRY_VERIFY(!m_session->isRunning()); // the failure message has been shown

    m_page.keyword = QStringLiteral("茶");
    m_session->search();
    m_page.answer(ShopListText("a,b", 80));
    m_page.pageTakes();
    QCOMPARE(m_page.firstPages.size(), 1);
    QCOMPARE(m_page.firstPages.last().inputs,
             (history::SearchInputs{QStringLiteral("茶"), 4, 19, false, QStringLiteral("127.0.0.1:8080")}));
    QVERIFY(!m_page.firstPages.last().startup);
    QCOMPARE(ShopNames(m_page.firstPages.last().text), QStringLiteral("a,b"));

    m_session->loadNext();
    m_page.answer(ShopListText("c,b", 80));
    QVERIFY(m_page.laterPages.isEmpty());
    m_page.pageTakes();
    QCOMPARE(m_page.laterPages.size(), 1);
    QCOMPARE(ShopNames(m_page.laterPages.last().text), QStringLiteral("c"));

    m_session->documentComplete();
    m_page.answer(ShopListText("a,b", 80));
    m_page.pageTakes();
    QVERIFY(m_page.firstPages.last().startup);
}

// What the history finds comes later: about a list no longer shown, it is not told.
void TestSearchSession::tellsChangesOnlyOfTheListShown()
{
    showFirstPage(2);
    showFirstPage(2);
    const history::Comparison comparison{QDateTime(QDate(2027, 1, 3), QTime(5, 49)), 1, false, {{1}, {}, 0}, true};
    m_page.firstPages.first().compared(comparison);
    QVERIFY(m_page.lastStatus(QLatin1String("changes")).isEmpty());
    m_page.firstPages.last().compared(comparison);
    QCOMPARE(m_page.lastStatus(QLatin1String("changes")), run::ChangesStatus(comparison));
}

// Ctrl+H: the searches kept take the list's place, and nothing of the search or its pages comes after them.
void TestSearchSession::listingTheKeptEndsTheSearchAndTheLoading()
{
    showFirstPage(80);
    m_session->loadAll();
    const FakeSessionPage::Fetch pageTwo = m_page.fetches.last();
    m_session->listKept();
    QVERIFY(!m_session->isLoading());
    QVERIFY(pageTwo.stop.stop_requested());

    m_session->search();
    const FakeSessionPage::Fetch search = m_page.fetches.last();
    m_session->listKept();
    QVERIFY(!m_session->isRunning());
    QVERIFY(search.stop.stop_requested());
    m_page.listings.last()({});
    QCOMPARE(m_page.statuses.last().value(QLatin1String("kind")), QStringLiteral("history"));
    const qsizetype fetches = m_page.fetches.size();
    m_session->loadNext();
    QCOMPARE(m_page.fetches.size(), fetches);
}

// The list under the searches kept comes back as it was when they go, and loads on.
void TestSearchSession::loadsOnOnceTheHistoryGoes()
{
    showFirstPage(80);
    m_session->listKept();
    m_page.listings.last()({});
    m_session->loadNext();
    const qsizetype fetches = m_page.fetches.size();
    m_session->historyLeft();
    m_session->loadNext();
    QCOMPARE(m_page.fetches.size(), fetches + 1);
    QCOMPARE(m_page.fetches.last().query.page, 2);
}

// A kept list is the session's list: its query line, its name for the export, its inputs searched again.
void TestSearchSession::showsAKeptListAsItsOwn()
{
    m_page.keyword = QStringLiteral("茶叶");
    showFirstPage(80);
    showKept();
    QCOMPARE(ShopNames(m_page.bodies.last()), QStringLiteral("甲,乙"));
    QCOMPARE(m_page.lastStatus(QLatin1String("query")), run::QueryStatus({QStringLiteral("鞋包"), true, 2, 9}));
    QCOMPARE(m_page.lastStatus(QLatin1String("kept")).value(QLatin1String("when")), QStringLiteral("1月2日 05:49"));
    QVERIFY(m_session->shown().isKept());
    QCOMPARE(m_session->shown().query.keyword, QStringLiteral("鞋包"));
    QVERIFY(m_page.firstPages.size() == 1);

    // No page of the live search is loaded into it.
    const qsizetype fetches = m_page.fetches.size();
    m_session->loadAll();
    QCOMPARE(m_page.fetches.size(), fetches);

    m_session->searchAgain();
    QCOMPARE(m_page.fetches.last().query.keyword, QStringLiteral("鞋包"));
    m_page.answer(ShopListText("a", 1));
    m_page.pageTakes();
    QVERIFY(!m_session->shown().isKept());
}

// New settings search again over a failure the page shows, never over a kept list shown after it.
void TestSearchSession::searchesAKeptListOnlyWhenAsked()
{
    m_session->search();
    search::SearchOutcome refused = FakeSessionPage::found({});
    refused.failure = search::SearchFailure{search::FailureCause::Refused, QStringLiteral("127.0.0.1:8080")};
    m_page.answer(refused);
    m_page.pageTakes();
    showKept();
    const qsizetype fetches = m_page.fetches.size();
    m_session->settingsSaved();
    QCOMPARE(m_page.fetches.size(), fetches);

    m_session->search();
    m_page.answer(refused);
    m_page.pageTakes();
    m_session->settingsSaved();
    QCOMPARE(m_page.fetches.size(), fetches + 2);
}

// The page's figure inputs hold for the searches after them; a kept list searched again asks what it asked.
void TestSearchSession::searchesWithTheFigureInputs()
{
    search::ShopQuery figures;
    figures.commission = {550, 2000};
    figures.order = search::FigureOrder::Items;
    m_session->searchWith(figures);
    QCOMPARE(m_page.fetches.last().query.commission, figures.commission);
    QCOMPARE(m_page.fetches.last().query.order, search::FigureOrder::Items);
    m_page.answer(ShopListText("a", 1));
    m_page.pageTakes();
    m_session->search();
    QCOMPARE(m_page.fetches.last().query.commission, figures.commission);
    m_page.answer(ShopListText("a", 1));
    m_page.pageTakes();

    showKept(); // asked nothing of the figures
    m_session->searchAgain();
    QVERIFY(!m_page.fetches.last().query.asksFigures());
}

QTEST_GUILESS_MAIN(TestSearchSession)
#include "tst_searchsession.moc"
