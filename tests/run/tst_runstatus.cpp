/*
 * Checks the JSON objects that the window's side builds for the page, and the figure inputs it
 * accepts back. Failures, queries and figure inputs are compared with values written in the rows,
 * while one sample of each kind is compared with a fixture file named after its row. Objects are
 * compared after parsing, so the order of members and the spacing in the expected text do not
 * matter.
 */
#include "run/FigureInputs.h"
#include "run/RunStatus.h"

#include <QFile>
#include <QJsonDocument>
#include <QTest>

using search::FailureCause;
using search::KeyTrouble;

// Lets a test column hold an optional cause, where an empty one stands for a search that did not
// fail.
Q_DECLARE_METATYPE(std::optional<FailureCause>)

// What the window tells the page, field by field: the page reads these names, so a renamed one fails here.
class TestRunStatus : public QObject
{
    Q_OBJECT
private slots:
    void tellsWhyASearchFailed_data();
    void tellsWhyASearchFailed();
    void tellsWhichSearchWasMade();
    void takesTheFigureInputs_data();
    void takesTheFigureInputs();
    void writesEachKindAsThePageReadsIt_data();
    void writesEachKindAsThePageReadsIt();
};

void TestRunStatus::tellsWhyASearchFailed_data()
{
    QTest::addColumn<std::optional<FailureCause>>("cause");
    QTest::addColumn<KeyTrouble>("keyTrouble");
    QTest::addColumn<QByteArray>("status"); // empty: nothing to tell
    // These members repeat the values that tellsWhyASearchFailed puts into its SearchFailure, so
    // the two must change together. The limit is given there in bytes: 64 * 1024 * 1024 is told as
    // 64.
    const QByteArray at = R"("detail":"127.0.0.1:8080","host":"127.0.0.1:8080","seconds":10,"limitMiB":64)";
    // Builds a row for a cause that adds nothing beyond the shared members. Refused with "refused"
    // expects the kind "refused" followed by those members, and the word also names the row.
    const auto failure = [&](FailureCause cause, const char* word) {
        QTest::addRow("%s", word) << std::optional(cause) << KeyTrouble::None
                                  << R"({"kind":")" + QByteArray(word) + R"(",)" + at + "}";
    };
    QTest::newRow("a search that went well") << std::optional<FailureCause>() << KeyTrouble::None << QByteArray();
    failure(FailureCause::HostNotFound, "host-not-found");
    failure(FailureCause::Refused, "refused");
    failure(FailureCause::ConnectTimedOut, "connect-timeout");
    failure(FailureCause::ConnectFailed, "connect-failed");
    failure(FailureCause::NoAnswer, "timeout");
    failure(FailureCause::ClosedEarly, "closed");
    failure(FailureCause::ClosedInAnswer, "closed-in-answer");
    failure(FailureCause::Unreadable, "unreadable");
    failure(FailureCause::NoPayload, "no-payload");
    failure(FailureCause::TooLarge, "too-large");
    failure(FailureCause::HeadTooLarge, "head-too-large");
    failure(FailureCause::Cancelled, "cancelled");
    // Here the detail is the status number instead of the host. The other failures are built with
    // 404 too, and their rows check that it does not show.
    QTest::newRow("an HTTP status names its number")
        << std::optional(FailureCause::HttpStatus) << KeyTrouble::None
        << QByteArray(R"({"kind":"http-status","detail":"HTTP 404","host":"127.0.0.1:8080","seconds":10,)"
                      R"("limitMiB":64})");
    QTest::newRow("a malformed host blames the file's ApiHost")
        << std::optional(FailureCause::BadHost) << KeyTrouble::None
        << R"({"kind":"bad-host",)" + at + R"(,"settingsFile":"/h/quendrix.conf","settingsKey":"ApiHost"})";
    QTest::newRow("a host others can change blames the file's ApiHost")
        << std::optional(FailureCause::UntrustedHost) << KeyTrouble::None
        << R"({"kind":"untrusted-host",)" + at + R"(,"settingsFile":"/h/quendrix.conf","settingsKey":"ApiHost"})";
    // Key trouble is added to the failure's own members and leaves its kind alone. No settingsFile
    // comes with it, unlike the two host rows above.
    QTest::newRow("a failure with no key set also says so")
        << std::optional(FailureCause::Refused) << KeyTrouble::NotSet
        << R"({"kind":"refused",)" + at + R"(,"settingsKey":"AppKey","keySet":false})";
    // With no failure to report, the key trouble supplies the kind itself, and the host, seconds
    // and limit are left out.
    QTest::newRow("the tool turns the key away")
        << std::optional<FailureCause>() << KeyTrouble::Refused
        << QByteArray(R"({"kind":"app-key","settingsKey":"AppKey","keySet":true})");
}

void TestRunStatus::tellsWhyASearchFailed()
{
    QFETCH(std::optional<FailureCause>, cause);
    QFETCH(KeyTrouble, keyTrouble);
    QFETCH(QByteArray, status);
    search::SearchOutcome outcome;
    outcome.keyTrouble = keyTrouble;
    // The outcome gets a failure only when the row has a cause, so the rows without one test the
    // key trouble alone.
    if (cause)
        outcome.failure = search::SearchFailure{*cause, QStringLiteral("127.0.0.1:8080"), 404, std::chrono::seconds(10),
                                                64 * 1024 * 1024};
    const auto told = run::OutcomeStatus(outcome, QStringLiteral("/h/quendrix.conf"));
    // Checks first that a status is there exactly when the row expects one; a mismatch ends the
    // test here, before the contents are compared.
    QCOMPARE(told.has_value(), !status.isEmpty());
    if (told)
        QCOMPARE(*told, QJsonDocument::fromJson(status).object());
}

void TestRunStatus::tellsWhichSearchWasMade()
{
    // Credit levels count from 1 for the page, as the selectors' icons do.
    QCOMPARE(run::QueryStatus({QStringLiteral("江南"), true, 4, 19}),
             QJsonDocument::fromJson(R"({"kind":"query","keyword":"江南","lowest":5,"highest":20,"mallOnly":true})")
                 .object());
}

void TestRunStatus::takesTheFigureInputs_data()
{
    QTest::addColumn<QByteArray>("inputs"); // as the page hands them over
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QByteArray>("query"); // the pieces they add to a plain query
    QTest::newRow("nothing asked") << QByteArray("{}") << true << QByteArray();
    // Percentages are sent in hundredths: 5.5 becomes 550 and 20 becomes 2000. The page's word
    // "items" turns into auction_count, and asking for details adds no piece to the query.
    QTest::newRow("a commission range in percent, an order lowest first")
        << QByteArray(R"({"details":true,"commissionFrom":5.5,"commissionTo":20,"order":"items","ascending":true})")
        << true
        << QByteArray("&start_commissionrate=550&end_commissionrate=2000&sort_field=auction_count&sort_type=asc");
    // The bounds are swapped, not refused, so 300 to 100 is asked as 100 to 300.
    QTest::newRow("a reversed range turned round") << QByteArray(R"({"promotionsFrom":300,"promotionsTo":100})") << true
                                                   << QByteArray("&start_totalaction=100&end_totalaction=300");
    QTest::newRow("over 100 %") << QByteArray(R"({"commissionFrom":101})") << false << QByteArray();
    // 5.125 percent would be 512.5 hundredths, which is no whole number, so the input is refused
    // and not rounded.
    QTest::newRow("three decimals of a percent") << QByteArray(R"({"commissionFrom":5.125})") << false << QByteArray();
    QTest::newRow("a negative count") << QByteArray(R"({"itemsTo":-5})") << false << QByteArray();
    // Text is not converted, even where it reads as a number.
    QTest::newRow("a count that is text") << QByteArray(R"({"itemsTo":"5"})") << false << QByteArray();
    QTest::newRow("an order the service has not") << QByteArray(R"({"order":"price"})") << false << QByteArray();
}

// What the page's figure inputs ask, checked again on the window's side: the page is outside input too.
void TestRunStatus::takesTheFigureInputs()
{
    QFETCH(QByteArray, inputs);
    QFETCH(bool, taken);
    QFETCH(QByteArray, query);
    const auto figures = run::FiguresAsked(QJsonDocument::fromJson(inputs).object());
    QCOMPARE(figures.has_value(), taken);
    // Refused inputs end here, as there are no figures to apply.
    if (!figures)
        return;
    search::ShopQuery asked{QString(), false, 4, 19};
    run::ApplyFigures(asked, *figures);
    // The figures' pieces come after the plain query, in a fixed order, so this comparison of text
    // also holds their order. Levels 4 and 19 appear as 5heart and 5goldencrown.
    QCOMPARE(search::ComposeQueryText(asked), "cid=0&start_credit=5heart&end_credit=5goldencrown&pid=31415926" + query);
}

// Each kind of status as tests/site/statuses/ holds it, the file the page's own tests read: the two sides of the
// contract are held to one text.
void TestRunStatus::writesEachKindAsThePageReadsIt_data()
{
    // The row names double as file names: "query-figures" is compared with query-figures.json, so
    // a row and its fixture must be renamed together.
    QTest::addColumn<QJsonObject>("built");
    const QDateTime ran(QDate(2027, 1, 3), QTime(5, 49));
    QJsonObject pages = run::PagesStatus(QStringLiteral("stopped"), 100, 5, 4000, 9000, 9000, 2);
    // The reason and the page limit are not part of what PagesStatus returns; they are inserted
    // afterwards to complete the object that the fixture holds.
    pages.insert(QStringLiteral("reason"), run::PagesReasonWord(search::PagesEnd::PageLimit));
    pages.insert(QStringLiteral("pageLimit"), search::MaxPages);
    history::SearchSummary shoes{5, {QStringLiteral("鞋"), 4, 19, true, QStringLiteral("h")}, ran, 3, 1, 3, false};
    history::SearchSummary startup{4, {QString(), 4, 19, false, QStringLiteral("h")}, ran, 400, 1, 40, true};
    search::SearchOutcome refused;
    refused.failure = search::SearchFailure{FailureCause::Refused, QStringLiteral("127.0.0.1:8080"), 0,
                                            std::chrono::seconds(10), 64 * 1024 * 1024};
    // Has key trouble but no failure, so its status is of the kind "app-key".
    search::SearchOutcome noKey;
    noKey.keyTrouble = KeyTrouble::NotSet;
    QTest::newRow("searching") << run::SearchingStatus();
    QTest::newRow("cancelled") << run::CancelledStatus();
    QTest::newRow("query") << run::QueryStatus({QStringLiteral("江南"), true, 4, 19});
    search::ShopQuery figures{QStringLiteral("江南"), false, 4, 19};
    figures.details = true;
    figures.commission = {550, 2000};
    // Only the lower bound is set, so the sample also covers a range open at one end, beside the
    // commission range with both.
    figures.promotions.from = 100;
    figures.order = search::FigureOrder::Promotions;
    QTest::newRow("query-figures") << run::QueryStatus(figures);
    QTest::newRow("pages") << pages;
    QTest::newRow("changes") << run::ChangesStatus({ran, 1, false, {{1, 2}, {0}, 3}, true});
    QTest::newRow("changes-fewer-pages") << run::ChangesStatus({ran, 1, true, {}, false});
    QTest::newRow("kept") << run::KeptStatus(ran.addDays(-1));
    QTest::newRow("history") << run::HistoryStatus({shoes, startup});
    // The two marks differ in what they fill in: the first has a link and a kind, the second has
    // neither and is a day older (86400000 ms less).
    QTest::newRow("marks") << run::MarksStatus(
        {{QStringLiteral("http://shop.test/1"), QStringLiteral("甲"), QStringLiteral("http://shop.test/1"),
          history::ShopMark::Kind::Following, QStringLiteral("<b>已联系</b>"),
          QDateTime::fromMSecsSinceEpoch(1798955340000)},
         {QStringLiteral("seller:小张"), QStringLiteral("乙"), QString(), history::ShopMark::Kind::None,
          QStringLiteral("下周再问"), QDateTime::fromMSecsSinceEpoch(1798868940000)}});
    QTest::newRow("message") << run::KeptGoneStatus();
    QTest::newRow("notice") << run::NoticeStatus(QStringLiteral(
        "应用密钥所在的文件 /home/u/.config/quendrix/quendrix.conf 其他用户也能读取：请在“设置”中重新保存密钥。"));
    QTest::newRow("exported") << run::ExportedStatus(QStringLiteral("/home/u/淘宝店铺.csv"));
    QTest::newRow("refused") << *run::OutcomeStatus(refused, QStringLiteral("/h/quendrix.conf"));
    QTest::newRow("app-key") << *run::OutcomeStatus(noKey, QStringLiteral("/h/quendrix.conf"));
}

void TestRunStatus::writesEachKindAsThePageReadsIt()
{
    QFETCH(QJsonObject, built);
    // STATUSES_DIR has to be defined by the build as a string literal, since it is joined to the
    // file name's pattern at compile time.
    QFile fixture(QStringLiteral(STATUSES_DIR "/%1.json").arg(QString::fromLatin1(QTest::currentDataTag())));
    // A missing fixture fails here with its path, where reading on would only show a difference
    // from an empty object.
    QVERIFY2(fixture.open(QIODevice::ReadOnly), qPrintable(fixture.fileName()));
    QCOMPARE(built, QJsonDocument::fromJson(fixture.readAll()).object());
}

QTEST_GUILESS_MAIN(TestRunStatus)
#include "tst_runstatus.moc"
