#include "cli/OutputLine.h"
#include "settings/KeyMemory.h"

#include <QTest>

#if defined(Q_OS_LINUX)
#include <sys/prctl.h>
#endif

// The line quendrix-search prints for a search, and the process it prints from.
class TestOutputLine : public QObject
{
    Q_OBJECT
private slots:
    void keepsATextOnOneLine_data();
    void keepsATextOnOneLine();
    void keepsTheKeyOutOfCoreDumps();
};

void TestOutputLine::keepsATextOnOneLine_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("nothing to change") << QByteArray("{\"a\":\"江南 ©\"}") << QByteArray("{\"a\":\"江南 ©\"}");
    QTest::newRow("JSON white space") << QByteArray("{\r\n\t\"a\": 1\n}") << QByteArray("{   \"a\": 1 }");
    QTest::newRow("C0 controls and DEL") << QByteArray("a\x1b[31m\x07\x7f\x01", 9)
                                         << QByteArray(R"(a\u001b[31m\u0007\u007f\u0001)");
    QTest::newRow("a zero byte") << QByteArray("a\0b", 3) << QByteArray(R"(a\u0000b)");
    QTest::newRow("C1 controls in UTF-8") << QByteArray("a\xc2\x9b"
                                                        "31m\xc2\x85")
                                          << QByteArray(R"(a\u009b31m\u0085)");
    QTest::newRow("U+00A0 and a lone C2 stay") << QByteArray("\xc2\xa0x\xc2") << QByteArray("\xc2\xa0x\xc2");
    // Past the blocks of sixteen, and in the last bytes that do not fill one.
    QTest::newRow("far in") << QByteArray(40, 'x') + '\n' + QByteArray(33, 'y') + "\x1b"
                            << QByteArray(40, 'x') + ' ' + QByteArray(33, 'y') + R"(\u001b)";
    // A C1 control across two blocks of thirty-two, and one past two such blocks.
    QTest::newRow("across the wide blocks")
        << QByteArray(31, 'x') + "\xc2\x9b" + QByteArray(40, 'y') + '\x7f' + QByteArray(70, 'z')
        << QByteArray(31, 'x') + R"(\u009b)" + QByteArray(40, 'y') + R"(\u007f)" + QByteArray(70, 'z');
}

void TestOutputLine::keepsATextOnOneLine()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, line);
    QByteArray inTwo = text;
    cli::KeepOnOneLine(text);
    QCOMPARE(text, line);
    // Searched in two halves: the same line.
    cli::KeepOnOneLine(inTwo, 0);
    QCOMPARE(inTwo, line);
}

void TestOutputLine::keepsTheKeyOutOfCoreDumps()
{
#if defined(Q_OS_LINUX)
    settings::KeepOutOfCoreDumps();
    QCOMPARE(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
#else
    QSKIP("only Linux has a dumpable flag");
#endif
}

QTEST_GUILESS_MAIN(TestOutputLine)
#include "tst_outputline.moc"
