#include "run/SearchRunner.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace run;

namespace {

using search::SearchOutcome;

// The window, its page and the search thread as a run sees them: every call is recorded, and the test answers
// the fetches and page calls when it likes.
struct FakeWindow
{
    struct Fetch
    {
        search::ShopQuery query;
        std::stop_token stop;
        std::function<void(SearchOutcome)> done;
    };

    QString keyword;
    QList<Fetch> fetches;
    QList<QByteArray> bodies;
    QList<std::function<void(bool)>> pageAnswers;
    QStringList statuses;
    int failureMessages = 0;
    bool busy = false;

    RunHooks hooks()
    {
        return {
            [this] {
                return search::ShopQuery{keyword, false, 4, 19};
            },
            [this](const search::ShopQuery& query, std::stop_token stop, std::function<void(SearchOutcome)> done) {
                fetches.append({query, std::move(stop), std::move(done)});
            },
            [this](const SearchOutcome& outcome, std::function<void(bool)> done) {
                bodies.append(outcome.text);
                pageAnswers.append(std::move(done));
            },
            [this](const QJsonObject& status) { statuses.append(status.value(QLatin1String("kind")).toString()); },
            [this] { ++failureMessages; },
            [this](bool on) { busy = on; },
        };
    }
};

// Lets every answer already on its way arrive: a runner carries on from events it posts to itself.
void settle()
{
    QCoreApplication::sendPostedEvents();
}

SearchOutcome found(const QByteArray& text)
{
    SearchOutcome outcome;
    outcome.text = text;
    return outcome;
}

SearchOutcome refused()
{
    SearchOutcome outcome;
    outcome.failure = search::SearchFailure{search::FailureCause::Refused, QStringLiteral("127.0.0.1:8080")};
    return outcome;
}

} // namespace

class TestSearchRunner : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void runsFromInputsToThePage_data();
    void runsFromInputsToThePage();
    void showsTheSearchingStateOnlyWhenSlow();
    void failsWhenThePageDoesNotTakeTheText_data();
    void failsWhenThePageDoesNotTakeTheText();
    void waitsForAPageThatIsDrawing();
    void cancelHandsNothingToThePage();
    void searchDuringARunStartsAnew();
    void triggersDuringARunMakeOneRunAfterIt();
    void goesQuietlyWhenDestroyedDuringARun();

private:
    FakeWindow m_window;
    std::unique_ptr<SearchRunner> m_runner;
};

void TestSearchRunner::init()
{
    m_window = {};
    m_runner = std::make_unique<SearchRunner>(m_window.hooks(), QStringLiteral("/home/u/.config/quendrix.conf"));
}

void TestSearchRunner::runsFromInputsToThePage_data()
{
    QTest::addColumn<SearchOutcome>("outcome");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("statuses");
    QTest::newRow("shops found") << found("{\"shops\":1}") << QByteArray("{\"shops\":1}") << QStringList();
    QTest::newRow("a failed fetch: the empty text, then its cause")
        << refused() << QByteArray() << QStringList{QStringLiteral("refused")};
}

void TestSearchRunner::runsFromInputsToThePage()
{
    QFETCH(SearchOutcome, outcome);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, statuses);
    QSignalSpy finished(m_runner.get(), &SearchRunner::runFinished);
    m_window.keyword = QStringLiteral("江南");
    m_runner->trigger();
    QVERIFY(m_runner->isRunning());
    QVERIFY(m_window.busy);
    QCOMPARE(m_window.fetches.size(), 1);
    QCOMPARE(m_window.fetches.first().query.keyword, QStringLiteral("江南"));

    m_window.fetches.first().done(outcome);
    QTRY_COMPARE(m_window.bodies, QList<QByteArray>{body});
    QVERIFY(m_window.statuses.isEmpty()); // a cause only once writebody has taken the empty text
    m_window.pageAnswers.first()(true);
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(m_window.statuses, statuses);
    QVERIFY(!m_runner->isRunning());
    QVERIFY(!m_window.busy);
    QCOMPARE(m_window.failureMessages, 0);
}

void TestSearchRunner::showsTheSearchingStateOnlyWhenSlow()
{
    QSignalSpy finished(m_runner.get(), &SearchRunner::runFinished);
    m_runner->search();
    m_window.fetches.first().done(found("fast"));
    QTRY_COMPARE(m_window.pageAnswers.size(), 1);
    m_window.pageAnswers.first()(true);
    QTRY_COMPARE(finished.size(), 1);

    m_runner->search();
    QTRY_COMPARE(m_window.statuses, QStringList{QStringLiteral("searching")});
}

void TestSearchRunner::failsWhenThePageDoesNotTakeTheText_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("writebody missing or throwing") << QStringLiteral("answer");
    QTest::newRow("no answer in time") << QStringLiteral("silence");
    QTest::newRow("the page's process ended") << QStringLiteral("process");
}

void TestSearchRunner::failsWhenThePageDoesNotTakeTheText()
{
    QFETCH(QString, how);
    QSignalSpy finished(m_runner.get(), &SearchRunner::runFinished);
    m_runner->setPageCallTimeout(std::chrono::milliseconds(50));
    m_runner->search();
    m_window.fetches.first().done(found("x"));
    QTRY_COMPARE(m_window.pageAnswers.size(), 1);
    if (how == QLatin1String("answer"))
        m_window.pageAnswers.first()(false);
    else if (how == QLatin1String("process"))
        m_runner->pageProcessEnded();
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(m_window.failureMessages, 1);
    // A late answer of the failed call changes nothing.
    m_window.pageAnswers.first()(true);
    settle();
    QCOMPARE(m_window.failureMessages, 1);
    QCOMPARE(finished.size(), 1);
}

// A timer of its own that marks a moment from now: waiting for it lets every timer due before it fire first, in
// the order they are due, however late the wait itself is served.
class Moment
{
public:
    explicit Moment(int ms)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setSingleShot(true);
        m_timer.start(ms);
    }
    QTimer& timer() { return m_timer; }
    bool reached()
    {
        QSignalSpy spy(&m_timer, &QTimer::timeout);
        return spy.wait(30000);
    }

private:
    QTimer m_timer;
};

void TestSearchRunner::waitsForAPageThatIsDrawing()
{
    // A large list takes the page longer than the limit: each piece of the text it takes starts the limit again,
    // and once it says it is drawing, the limit is over.
    QSignalSpy finished(m_runner.get(), &SearchRunner::runFinished);
    m_runner->setPageCallTimeout(std::chrono::milliseconds(100));
    m_runner->search();
    m_window.fetches.first().done(found("x"));
    settle(); // the page call, and its limit, start here
    QCOMPARE(m_window.pageAnswers.size(), 1);
    // Pieces at 60 and 120 ms keep the limit off until 220 ms; without them it would end the call at 100 ms.
    Moment firstPiece(60);
    Moment secondPiece(120);
    connect(&firstPiece.timer(), &QTimer::timeout, m_runner.get(), &SearchRunner::pageTookPiece);
    connect(&secondPiece.timer(), &QTimer::timeout, m_runner.get(), &SearchRunner::pageTookPiece);
    Moment afterTheFirstLimit(180);
    QVERIFY(afterTheFirstLimit.reached());
    QCOMPARE(m_window.failureMessages, 0);
    m_runner->pageDrawing();
    Moment afterEveryLimit(400);
    QVERIFY(afterEveryLimit.reached());
    settle();
    QCOMPARE(finished.size(), 0);
    m_window.pageAnswers.first()(true);
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(m_window.failureMessages, 0);
}

void TestSearchRunner::cancelHandsNothingToThePage()
{
    QSignalSpy finished(m_runner.get(), &SearchRunner::runFinished);
    m_runner->cancel(); // nothing under way: nothing to say
    QVERIFY(m_window.statuses.isEmpty());

    m_runner->trigger();
    m_runner->trigger(); // deferred until after the run; Escape drops it with the run
    m_runner->cancel();
    QVERIFY(m_window.fetches.first().stop.stop_requested());
    QCOMPARE(finished.size(), 1);
    QCOMPARE(m_window.statuses, QStringList{QStringLiteral("cancelled")});
    QVERIFY(!m_window.busy);

    m_window.fetches.first().done(found("late"));
    settle();
    QVERIFY(m_window.bodies.isEmpty());
    QCOMPARE(m_window.fetches.size(), 1);
}

void TestSearchRunner::searchDuringARunStartsAnew()
{
    QSignalSpy finished(m_runner.get(), &SearchRunner::runFinished);
    m_window.keyword = QStringLiteral("first");
    m_runner->search();
    m_window.keyword = QStringLiteral("second");
    m_runner->search();
    QCOMPARE(m_window.fetches.size(), 2);
    QVERIFY(m_window.fetches.at(0).stop.stop_requested());
    QVERIFY(!m_window.fetches.at(1).stop.stop_requested());
    QCOMPARE(m_window.fetches.at(1).query.keyword, QStringLiteral("second"));

    m_window.fetches.at(0).done(found("first"));
    m_window.fetches.at(1).done(found("second"));
    QTRY_COMPARE(m_window.bodies, QList<QByteArray>{"second"});
    m_window.pageAnswers.first()(true);
    QTRY_COMPARE(finished.size(), 1);
    QVERIFY(!m_window.statuses.contains(QStringLiteral("cancelled")));
}

void TestSearchRunner::triggersDuringARunMakeOneRunAfterIt()
{
    QSignalSpy finished(m_runner.get(), &SearchRunner::runFinished);
    m_runner->trigger();
    m_runner->trigger();
    m_runner->trigger();
    QCOMPARE(m_window.fetches.size(), 1);
    m_window.fetches.first().done(found("one"));
    QTRY_COMPARE(m_window.pageAnswers.size(), 1);
    m_runner->trigger(); // during the page call too
    m_window.pageAnswers.first()(true);
    QTRY_COMPARE(m_window.fetches.size(), 2);
    QCOMPARE(finished.size(), 1);
    m_window.fetches.at(1).done(found("two"));
    QTRY_COMPARE(m_window.pageAnswers.size(), 2);
    m_window.pageAnswers.at(1)(true);
    QTRY_COMPARE(finished.size(), 2);
    settle();
    QCOMPARE(m_window.fetches.size(), 2);
}

void TestSearchRunner::goesQuietlyWhenDestroyedDuringARun()
{
    m_runner->search();
    const FakeWindow::Fetch fetch = m_window.fetches.first();
    m_runner.reset();
    QVERIFY(fetch.stop.stop_requested());
    fetch.done(found("late"));
    settle();
    QVERIFY(m_window.bodies.isEmpty());
}

QTEST_GUILESS_MAIN(TestSearchRunner)
#include "tst_searchrunner.moc"
