#include "history/HistoryThread.h"
#include "history/KeptSearches.h"

#include "ShopListText.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <stdexcept>

using history::Comparison;
using history::KeptSearches;
using history::SearchHistory;

namespace {

const history::SearchInputs Tea{QStringLiteral("茶"), 4, 19, false, QStringLiteral("127.0.0.1:8080")};

// What the history said of the list shown, once it has said it.
struct Told
{
    std::optional<Comparison> comparison;
    bool came = false;

    KeptSearches::Compared answer()
    {
        came = false;
        return [this](std::optional<Comparison> told) {
            comparison = std::move(told);
            came = true;
        };
    }
};

} // namespace

// The searches a window keeps, on a real database in a folder of the test's own: what is kept, what a list is
// compared with, and a close that waits for nobody.
class TestKeptSearches : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void keepsAStartupSearchOnlyWhenItDiffers();
    void comparesWithASearchThatReadAsManyPages();
    void closesAtOnceWhileAnotherProgramHoldsTheLock();
    void aJobThatThrowsGivesNoResult();

private:
    QString path() const { return m_dir->filePath(QStringLiteral("history.sqlite")); }
    // Waits for every job given so far.
    QList<history::SearchSummary> recent(KeptSearches& kept);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestKeptSearches::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QList<history::SearchSummary> TestKeptSearches::recent(KeptSearches& kept)
{
    std::optional<QList<history::SearchSummary>> listed;
    kept.list([&](QList<history::SearchSummary> searches) { listed = std::move(searches); });
    if (!QTest::qWaitFor([&] { return listed.has_value(); }))
        return {};
    return *listed;
}

// The window searches by itself at every start: a start-up search that lists what the last one did is not kept
// again, unless more of its pages are read.
void TestKeptSearches::keepsAStartupSearchOnlyWhenItDiffers()
{
    KeptSearches kept(path());
    Told told;
    kept.firstPageShown(Tea, true, ShopListText("a,b", 4), told.answer());
    QCOMPARE(recent(kept).size(), 1);
    QVERIFY(recent(kept).first().startup);

    kept.firstPageShown(Tea, true, ShopListText("a,b", 4), told.answer());
    QTRY_VERIFY(told.came);
    QCOMPARE(told.comparison->changes.added, QList<int>());
    QCOMPARE(recent(kept).size(), 1);

    kept.laterPageShown(ShopListText("c,d", 4), told.answer());
    const QList<history::SearchSummary> searches = recent(kept);
    QCOMPARE(searches.size(), 2);
    QCOMPARE(searches.first().shopCount, 4);
    QCOMPARE(searches.first().pages, 2);
    QVERIFY(searches.first().startup);

    kept.firstPageShown(Tea, true, ShopListText("a,e", 4), told.answer());
    QCOMPARE(recent(kept).size(), 3);
    kept.firstPageShown(Tea, false, ShopListText("a,e", 4), told.answer());
    QCOMPARE(recent(kept).size(), 4);
    QVERIFY(!recent(kept).first().startup);
}

// A shop is new only against a search that read the page it came from; one that read fewer pages is named.
void TestKeptSearches::comparesWithASearchThatReadAsManyPages()
{
    KeptSearches kept(path());
    Told told;
    kept.firstPageShown(Tea, false, ShopListText("a,b", 6), told.answer());
    recent(kept);
    QVERIFY(!told.came); // nothing to compare with

    kept.firstPageShown(Tea, false, ShopListText("a,b", 6), told.answer());
    QTRY_VERIFY(told.came);
    QVERIFY(!told.comparison->fewerPages);
    QCOMPARE(told.comparison->changes.added, QList<int>());
    QVERIFY(told.comparison->removedCounted);

    kept.laterPageShown(ShopListText("c,d", 6), told.answer());
    QTRY_VERIFY(told.came);
    QVERIFY(told.comparison->fewerPages);
    QCOMPARE(told.comparison->pagesThen, 1);

    kept.firstPageShown(Tea, false, ShopListText("a,x", 6), told.answer());
    QTRY_VERIFY(told.came);
    QVERIFY(!told.comparison->fewerPages);
    QCOMPARE(told.comparison->pagesThen, 2);
    QCOMPARE(told.comparison->changes.added, QList<int>{1});
    QVERIFY(!told.comparison->removedCounted); // two pages then, one now
}

// Closing waits at most its bound for a job that waits for another program's lock, then cuts it: at most that search
// is lost, and the jobs after it are dropped.
void TestKeptSearches::closesAtOnceWhileAnotherProgramHoldsTheLock()
{
    SearchHistory(path()).recent();
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
    other.setDatabaseName(path());
    QVERIFY(other.open());
    QVERIFY(QSqlQuery(other).exec(QStringLiteral("BEGIN IMMEDIATE")));

    std::atomic_bool started = false;
    std::atomic_int after = 0;
    QElapsedTimer closing;
    {
        history::HistoryThread thread(path(), {200, 64 * 1024 * 1024, std::chrono::minutes(1)},
                                      std::chrono::milliseconds(100));
        thread.post([&](SearchHistory& kept) {
            started = true;
            kept.keep({Tea, QDateTime::currentDateTime(), 1, 1, {{QStringLiteral("a"), {}, 3, {}}}});
        });
        thread.post([&](SearchHistory&) { ++after; });
        QTRY_VERIFY(started);
        closing.start();
    }
    QVERIFY2(closing.elapsed() < 30000, qPrintable(QString::number(closing.elapsed())));
    QCOMPARE(after.load(), 0);
    QVERIFY(QSqlQuery(other).exec(QStringLiteral("COMMIT")));
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    QCOMPARE(SearchHistory(path()).recent().size(), 0);
}

void TestKeptSearches::aJobThatThrowsGivesNoResult()
{
    history::HistoryThread thread(path());
    bool thrownCame = false;
    bool nextCame = false;
    thread.run<int>([](SearchHistory&) -> int { throw std::runtime_error("broken"); }, this,
                    [&](int) { thrownCame = true; });
    thread.run<int>([](SearchHistory&) { return 1; }, this, [&](int) { nextCame = true; });
    QTRY_VERIFY(nextCame);
    QVERIFY(!thrownCame);
}

QTEST_GUILESS_MAIN(TestKeptSearches)
#include "tst_keptsearches.moc"
