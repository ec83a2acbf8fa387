/*
 * Checks how window::OneLineText rewrites text entering a one-line box, and where it leaves the
 * cursor. Qt Test runs keepsOneLine once for each row of its data function, and each run builds a
 * fresh rule, so no row depends on another.
 */
#include "window/OneLineText.h"

#include <QTest>

// What the keyword box keeps of what comes into it, typed or pasted.
class TestOneLineText : public QObject
{
    Q_OBJECT
private slots:
    void keepsOneLine_data();
    void keepsOneLine();
};

void TestOneLineText::keepsOneLine_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("at"); // where the new text goes in
    QTest::addColumn<QString>("incoming");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("cursor");
    QTest::newRow("a pasted line's line break")
        << QString() << 0 << QStringLiteral("江南\n") << QStringLiteral("江南") << 2;
    QTest::newRow("Windows line breaks at both ends")
        << QString() << 0 << QStringLiteral("\r\n江南\r\n") << QStringLiteral("江南") << 2;
    // The break ends the incoming text but not the whole text: "ax\nb" with the cursor at 3
    // becomes "axb" with it at 2.
    QTest::newRow("inside the text") << QStringLiteral("ab") << 1 << QStringLiteral("x\n") << QStringLiteral("axb")
                                     << 2;
    QTest::newRow("breaks and tabs inside become spaces")
        << QString() << 0 << QStringLiteral("江南\r\n鞋\t包\u2028") << QStringLiteral("江南  鞋 包") << 7;
    QTest::newRow("spaces typed stay") << QStringLiteral("江南") << 2 << QStringLiteral(" ") << QStringLiteral("江南 ")
                                       << 3;
    QTest::newRow("a keyword of spaces") << QString() << 0 << QStringLiteral("  ") << QStringLiteral("  ") << 2;
    QTest::newRow("other control characters")
        << QString() << 0 << QStringLiteral("a\u001bb") << QStringLiteral("a b") << 3;
}

void TestOneLineText::keepsOneLine()
{
    QFETCH(QString, before);
    QFETCH(int, at);
    QFETCH(QString, incoming);
    QFETCH(QString, after);
    QFETCH(int, cursor);
    window::OneLineText rule;
    int position = int(before.size());
    // The same rule sees the old text before the new, as in a box being edited.
    rule.validate(before, position);
    QString text = before;
    text.insert(at, incoming);
    // The cursor starts just behind the inserted text; validate() changes both text and position
    // in place.
    position = at + int(incoming.size());
    QCOMPARE(rule.validate(text, position), QValidator::Acceptable);
    QCOMPARE(text, after);
    QCOMPARE(position, cursor);
}

QTEST_GUILESS_MAIN(TestOneLineText)
#include "tst_onelinetext.moc"
