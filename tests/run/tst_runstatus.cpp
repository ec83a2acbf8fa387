/*
 * Checks the JSON objects that run::OutcomeStatus and run::QueryStatus build from a search's
 * result and from its query. A row of the failure table gives a cause, a key trouble and the
 * expected JSON; the test puts the first two into a SearchOutcome and compares what comes back
 * with the third. The comparison is between parsed objects, so the order of fields does not
 * matter, while a missing or extra field fails.
 */
#include "run/RunStatus.h"

#include <QJsonDocument>
#include <QTest>

using search::FailureCause;
using search::KeyTrouble;

// addColumn and QFETCH handle a cell by its meta type, so the optional needs one.
Q_DECLARE_METATYPE(std::optional<FailureCause>)

// What the window tells the page, field by field: the page reads these names, so a renamed one fails here.
class TestRunStatus : public QObject
{
    Q_OBJECT
private slots:
    void tellsWhyASearchFailed_data();
    void tellsWhyASearchFailed();
    void tellsWhichSearchWasMade();
};

void TestRunStatus::tellsWhyASearchFailed_data()
{
    QTest::addColumn<std::optional<FailureCause>>("cause");
    QTest::addColumn<KeyTrouble>("keyTrouble");
    QTest::addColumn<QByteArray>("status"); // empty: nothing to tell
    // A fragment without braces, so a row can put its kind in front and settings fields behind.
    // The values match the SearchFailure built in the test below: 64 * 1024 * 1024 bytes become 64
    // MiB.
    const QByteArray at = R"("detail":"127.0.0.1:8080","host":"127.0.0.1:8080","seconds":10,"limitMiB":64)";
    // The word serves as row name and as kind: "refused" gives {"kind":"refused","detail":... and
    // so on, closed by the last brace.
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
    // Here the detail is the status number instead of the address, so the shared fragment does not
    // fit and the row spells out its fields.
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
    // The key trouble adds its fields to the failure's own and leaves the kind alone; no settings
    // file is named.
    QTest::newRow("a failure with no key set also says so")
        << std::optional(FailureCause::Refused) << KeyTrouble::NotSet
        << R"({"kind":"refused",)" + at + R"(,"settingsKey":"AppKey","keySet":false})";
    // Without a failure, the key trouble alone supplies the kind, and the address and limits are
    // left out.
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
    // The same 404 goes into every failure, so the rows also show that only HttpStatus lets it
    // reach the detail.
    if (cause)
        outcome.failure = search::SearchFailure{*cause, QStringLiteral("127.0.0.1:8080"), 404, std::chrono::seconds(10),
                                                64 * 1024 * 1024};
    const auto told = run::OutcomeStatus(outcome, QStringLiteral("/h/quendrix.conf"));
    // Presence is compared first: a status told for an empty cell, or none where one is due, stops
    // the test here.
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

QTEST_GUILESS_MAIN(TestRunStatus)
#include "tst_runstatus.moc"
