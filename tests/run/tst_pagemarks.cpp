/*
 * Passes one JSON entry at a time to MarksFromPage and checks whether a mark comes back or the
 * entry is dropped. The rows change one thing each, so a failing row names the rule that broke.
 */
#include "run/PageMarks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using Kind = history::ShopMark::Kind;

// What the page hands over is outside input: only entries that read as marks are kept, each at the window's time.
class TestPageMarks : public QObject
{
    Q_OBJECT
private slots:
    void takesOnlyWhatReadsAsAMark_data();
    void takesOnlyWhatReadsAsAMark();
};

void TestPageMarks::takesOnlyWhatReadsAsAMark_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<bool>("taken");
    QTest::newRow("a mark") << QByteArray(R"({"shop":"http://a.test/1","title":"甲","link":"http://a.test/1",)"
                                          R"("mark":"following","note":"","when":1})")
                            << true;
    QTest::newRow("a note alone, no title or link")
        << QByteArray(R"({"shop":"seller:小乙","mark":"","note":"问过"})") << true;
    QTest::newRow("no shop") << QByteArray(R"({"mark":"done"})") << false;
    QTest::newRow("an empty shop") << QByteArray(R"({"shop":"","mark":"done"})") << false;
    QTest::newRow("a shop too long") << QByteArray(R"({"shop":")" + QByteArray(4097, 'a') + R"(","mark":"done"})")
                                     << false;
    QTest::newRow("an unknown mark") << QByteArray(R"({"shop":"name:丙","mark":"<b>"})") << false;
    // 501 characters make 1503 bytes in UTF-8, so the row is long by either measure.
    QTest::newRow("a note too long") << QByteArray(R"({"shop":"name:丙","note":")" + QString(501, u'长').toUtf8() +
                                                   R"("})")
                                     << false;
    // One field of the wrong type drops the whole entry; it is not read as an empty note.
    QTest::newRow("a field of another type") << QByteArray(R"({"shop":"name:丙","mark":"done","note":7})") << false;
    QTest::newRow("no object") << QByteArray(R"("name:丙")") << false;
}

void TestPageMarks::takesOnlyWhatReadsAsAMark()
{
    QFETCH(QByteArray, entry);
    QFETCH(bool, taken);
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1798955340000);
    // The brackets make an array of one, which lets the bare string of the last row be an entry
    // too.
    const QJsonArray entries = QJsonDocument::fromJson("[" + entry + "]").array();
    // A row with broken JSON would parse to an empty array, and a refusal would then pass for the
    // wrong reason.
    QCOMPARE(entries.size(), 1);
    const QList<history::ShopMark> marks = run::MarksFromPage(entries, now);
    QCOMPARE(marks.size(), taken ? 1 : 0);
    // The first row carries a time of 1, which must not come through.
    if (taken)
        QCOMPARE(marks.first().when, now); // the page's own time is not taken
}

QTEST_GUILESS_MAIN(TestPageMarks)
#include "tst_pagemarks.moc"
