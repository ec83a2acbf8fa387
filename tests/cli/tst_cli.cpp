#include "QuendrixVersion.h"
#include "ScriptedServer.h"
#include "cli/SearchOptions.h"
#include "cli/Searches.h"
#include "history/SearchHistory.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <optional>

#include <csignal>
#include <memory>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

// Has two forms, the percent-encoded one that goes over the wire and the decoded one, and
// neverPrintsTheKey looks for both.
constexpr char AppKey[] = "%E4%B8%AD%E6%96%87%E6%B5%8B%E8%AF%95";

struct Run
{
    // The value left when run() gives up waiting, which no expected exit code equals.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// A stream to hand to the library, and what was written to it.
class CapturedStream
{
public:
    // std::tmpfile makes a file that is removed by itself when it is closed, so nothing is left
    // behind even when a check ends the test early.
    CapturedStream()
        : m_file(std::tmpfile())
    {
    }
    ~CapturedStream() { std::fclose(m_file); }
    // The object owns the stream and closes it in its destructor; a copy would close the same
    // stream a second time.
    CapturedStream(const CapturedStream&) = delete;
    CapturedStream& operator=(const CapturedStream&) = delete;

    std::FILE* file() const { return m_file; }
    // Returns everything written so far, read from the start. The reading ends at the end of the
    // file, so a later call gives the whole text again.
    QByteArray text() const
    {
        // Pushes out what still sits in the stream's buffer. C also asks for a flush or a seek
        // between writing to a stream and reading from it.
        std::fflush(m_file);
        std::rewind(m_file);
        QByteArray text;
        char buffer[4096];
        while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, m_file))
            text.append(buffer, qsizetype(got));
        return text;
    }

private:
    std::FILE* m_file;
};

// A stand-in of the test's own with these arguments, for as long as it lives; `host` is the host:port it answers
// at, empty where it did not start.
struct Standin
{
    explicit Standin(const QStringList& arguments)
    {
        process.start(QStringLiteral(STANDIN_PROGRAM), arguments);
        if (process.waitForReadyRead(10000))
            host = QUrl(QString::fromLatin1(process.readLine().trimmed())).authority();
    }
    ~Standin()
    {
        process.terminate();
        process.waitForFinished(5000);
    }
    Standin(const Standin&) = delete;
    Standin& operator=(const Standin&) = delete;

    QProcess process;
    QString host;
};

} // namespace

// Lets QtTest keep the enum in a data column and fetch it again. It has to stand outside any
// namespace and before the first use with addColumn or QFETCH.
Q_DECLARE_METATYPE(cli::Action)

class TestCli : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void parsesOptions_data();
    void parsesOptions();
    void writesSearchesToTheGivenStreams();
    void printsQueryTexts();
    void printsTheFiguresAskedFor();
    void asksForTheFiguresOnlyWhenWanted();
    void rejectsBadOptions_data();
    void rejectsBadOptions();
    void searchesTheStandin();
    void readsEveryPage_data();
    void readsEveryPage();
    void standinNarrowsAndOrdersAcrossPages_data();
    void standinNarrowsAndOrdersAcrossPages();
    void saysWhySearchesFailed_data();
    void saysWhySearchesFailed();
    void reportsEachSearchWhenVerbose();
    void followsTheConventionsOfCommandLineTools();
    void standinRefusesBadArguments_data();
    void standinRefusesBadArguments();
    void standinHoldsNoMoreThanItsClientsRead();
    void standinAcceptsAgainOnceDescriptorsAreFree();
    void standinLogsNoControlCharacters();
    void endsEachSearchWithinMaxTime();
    void printsEachResultOnOneLine();
    void failsWhenOutputCannotBeWritten_data();
    void failsWhenOutputCannotBeWritten();
    void writesEachLineWhole();
    void setKeyGivesTheTerminalBack_data();
    void setKeyGivesTheTerminalBack();
    void escapesWhatTheServerSentWhenVerbose();
    void refusesAHostOthersCanChange_data();
    void refusesAHostOthersCanChange();
    void refusesASettingReadAsAList_data();
    void refusesASettingReadAsAList();
    void neverPrintsTheKey_data();
    void neverPrintsTheKey();
    void keepsSearchesInTheHistory();
    void searchesOnPastABrokenHistory();
    void printsTheShopsMarked();
    void escapesWhatWasKept();
    void keepsNoKeyTheServiceEchoed_data();
    void keepsNoKeyTheServiceEchoed();

private:
    Run search(const QStringList& arguments);
    // Runs a program with environment() and returns its exit code and both outputs; search() is
    // the same for quendrix-search.
    Run run(const QString& program, const QStringList& arguments);
    QProcessEnvironment environment() const;

    // One folder for the whole class: the settings file lies under quendrix, the history under
    // data/quendrix. A test that changes the settings file has to put it back, as later tests read
    // it too.
    QTemporaryDir m_config;
    QProcess m_standin;
    QString m_standinHost;
};

void TestCli::initTestCase()
{
    QVERIFY(m_config.isValid());
    m_standin.start(QStringLiteral(STANDIN_PROGRAM), {});
    QVERIFY(m_standin.waitForReadyRead(10000));
    const QUrl address(QString::fromLatin1(m_standin.readLine().trimmed()));
    QCOMPARE(address.host(), QStringLiteral("127.0.0.1"));
    m_standinHost = QStringLiteral("127.0.0.1:%1").arg(address.port());

    QSettings settings(m_config.filePath(QStringLiteral("quendrix/quendrix.conf")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("AppKey"), QString::fromLatin1(AppKey));
    settings.setValue(QStringLiteral("ApiHost"), m_standinHost);
    // Writes the file now; the permissions below can only be set on a file that exists.
    settings.sync();
    // A settings file that others can read makes the program warn on standard error, which would
    // upset the tests that compare that output in full or count its lines.
    QVERIFY(QFile::setPermissions(settings.fileName(), QFile::ReadOwner | QFile::WriteOwner));
}

void TestCli::cleanupTestCase()
{
    m_standin.terminate();
    m_standin.waitForFinished(5000);
}

Run TestCli::search(const QStringList& arguments)
{
    return run(QStringLiteral(SEARCH_PROGRAM), arguments);
}

QProcessEnvironment TestCli::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
    // Puts the history at data/quendrix/history.sqlite under m_config, away from the person's own.
    // Some tests open that same path through history::SearchHistory.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_config.filePath(QStringLiteral("data")));
    // No desktop secret store: the key comes from the settings file (tst_appkey has the store).
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    return environment;
}

Run TestCli::run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program, arguments);
    // After a minute the default Run goes back, with exit code -1, and the QProcess destructor
    // kills the child. The longest wait among the searches, the 10 second read timeout, lies well
    // inside that.
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

void TestCli::parsesOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<cli::Action>("action");
    QTest::addColumn<QStringList>("keywords");
    QTest::addColumn<int>("lowest");
    QTest::addColumn<int>("highest");
    QTest::addColumn<bool>("mallOnly");
    QTest::addColumn<qint64>("maxTimeMs"); // 0: none
    QTest::addColumn<QString>("host");
    using cli::Action;
    // One empty keyword, not an empty list: a search of every category is a search like the
    // others, with nothing as its word.
    const QStringList everything{QString()};
    QTest::newRow("nothing: one search of every category")
        << QStringList() << Action::Search << everything << 4 << 19 << false << qint64(0) << QString();
    // Level names become indexes that count from 0. Here --lowest 2crown is 11 and --highest
    // 1heart is 0, and the pair comes back the right way round as 0 and 11. The keywords keep
    // their order, b before a.
    QTest::newRow("keywords in order, levels by name, exchanged")
        << QStringList{QStringLiteral("-k"),        QStringLiteral("b"),        QStringLiteral("--keyword"),
                       QStringLiteral("a"),         QStringLiteral("--lowest"), QStringLiteral("2crown"),
                       QStringLiteral("--highest"), QStringLiteral("1heart"),   QStringLiteral("-m")}
        << Action::Search << QStringList{QStringLiteral("b"), QStringLiteral("a")} << 0 << 11 << true << qint64(0)
        << QString();
    // An index is taken as well as a name, and both ends may be the same level. 0.25 seconds
    // become 250 milliseconds.
    QTest::newRow("levels by index, a time in all")
        << QStringList{QStringLiteral("--lowest"), QStringLiteral("0"),          QStringLiteral("--highest"),
                       QStringLiteral("0"),        QStringLiteral("--max-time"), QStringLiteral("0.25")}
        << Action::Search << everything << 0 << 0 << false << qint64(250) << QString();
    QTest::newRow("the host as the stand-in prints it")
        << QStringList{QStringLiteral("--host"), QStringLiteral("http://127.0.0.1:40123/")} << Action::Search
        << everything << 4 << 19 << false << qint64(0) << QStringLiteral("127.0.0.1:40123");
    QTest::newRow("query texts with search options")
        << QStringList{QStringLiteral("--print-query"), QStringLiteral("-m")} << Action::PrintQueries << everything << 4
        << 19 << true << qint64(0) << QString();
    QTest::newRow("the settings") << QStringList{QStringLiteral("--settings")} << Action::ShowSettings << everything
                                  << 4 << 19 << false << qint64(0) << QString();
    // Help stands last here and still wins over the two commands before it.
    QTest::newRow("help before anything else")
        << QStringList{QStringLiteral("--settings"), QStringLiteral("--set-key"), QStringLiteral("--help")}
        << Action::PrintHelp << everything << 4 << 19 << false << qint64(0) << QString();
}

void TestCli::parsesOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(cli::Action, action);
    QFETCH(QStringList, keywords);
    QFETCH(int, lowest);
    QFETCH(int, highest);
    QFETCH(bool, mallOnly);
    QFETCH(qint64, maxTimeMs);
    QFETCH(QString, host);
    // The list has to start with the program's name, as QCoreApplication::arguments() does;
    // without it the first option would be taken for the name.
    const cli::Options options = cli::ParseOptions(QStringList{QStringLiteral("quendrix-search")} + arguments);
    QCOMPARE(options.action, action);
    QCOMPARE(options.keywords, keywords);
    QCOMPARE(options.lowest, lowest);
    QCOMPARE(options.highest, highest);
    QCOMPARE(options.host, host);
    QCOMPARE(options.mallOnly, mallOnly);
    // No limit is shown as 0. That cannot be confused with a time that was given, because
    // --max-time refuses 0.
    QCOMPARE(options.maxTime.value_or(std::chrono::milliseconds(0)).count(), maxTimeMs);
}

// The searches write where they are told: each result on its line of one stream, each failure on the other.
void TestCli::writesSearchesToTheGivenStreams()
{
    const QByteArray found = "{\"shops\":[]}";
    const QByteArray answer = "^|^" + found + "^|^";
    // One reply for each search, in order: the first succeeds, the second is turned away with a
    // 503.
    ScriptedServer server(
        {{"HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(answer.size()) + "\r\n\r\n" + answer},
         {"HTTP/1.1 503 Busy\r\nContent-Length: 0\r\n\r\n"}});
    settings::AppSettings settings;
    settings.search.appKey = AppKey;
    settings.search.apiHost = QStringLiteral("127.0.0.1:%1").arg(server.port());
    cli::Options options;
    options.keywords = {QStringLiteral("a"), QStringLiteral("b")};
    CapturedStream out;
    CapturedStream err;
    // One failed search is enough for SearchFailed, although the other one printed its result.
    QCOMPARE(cli::RunSearches(options, settings, out.file(), err.file()), cli::SearchFailed);
    // The failed search still gets its line, an empty one, so line n of the output always belongs
    // to search n.
    QCOMPARE(out.text(), found + "\n\n");
    QCOMPARE(err.text(), QStringLiteral("quendrix-search: search 2 (\"b\"): 127.0.0.1:%1 answered HTTP 503, without "
                                        "results\n")
                             .arg(server.port())
                             .toUtf8());
}

void TestCli::printsQueryTexts()
{
    // --lowest 5goldencrown is level 19 and --highest 4 is 5heart, so the range is turned round
    // before it is written. The empty keyword asks for cid=0 in place of a keyword.
    const Run run = search({QStringLiteral("--print-query"), QStringLiteral("-k"), QString(), QStringLiteral("-k"),
                            QStringLiteral("abc"), QStringLiteral("--lowest"), QStringLiteral("5goldencrown"),
                            QStringLiteral("--highest"), QStringLiteral("4"), QStringLiteral("-m")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out,
             QByteArray("cid=0&only_mall=true&start_credit=5heart&end_credit=5goldencrown&pid=31415926\n"
                        "keyword=abc&only_mall=true&start_credit=5heart&end_credit=5goldencrown&pid=31415926\n"));
}

// The figures' ranges and order go to the service as its own parameters after pid and before the page, each piece
// only when set; a reversed range is turned round.
void TestCli::printsTheFiguresAskedFor()
{
    // The commission range is both reversed and fractional: 20-5.5 percent goes out in hundredths
    // of a percent as 550 to 2000. The single 100 sets a lower end only, and --sort without
    // --ascending puts the highest first.
    const Run run = search({QStringLiteral("--print-query"), QStringLiteral("--pages"), QStringLiteral("2"),
                            QStringLiteral("--commission"), QStringLiteral("20-5.5"), QStringLiteral("--promotions"),
                            QStringLiteral("100"), QStringLiteral("--sort"), QStringLiteral("promotions")});
    QCOMPARE(run.exitCode, 0);
    // The range of promotions is sent as start_totalaction but the order as total_auction. Both
    // spellings are compared as they stand, so they must not be made alike.
    const QByteArray pieces = "&start_commissionrate=550&end_commissionrate=2000&start_totalaction=100"
                              "&sort_field=total_auction&sort_type=desc";
    // The two texts differ only in their end: page_no is left out for the first page and comes
    // last for the second.
    QCOMPARE(run.out, "cid=0&start_credit=5heart&end_credit=5goldencrown&pid=31415926" + pieces + "\n" +
                          "cid=0&start_credit=5heart&end_credit=5goldencrown&pid=31415926" + pieces + "&page_no=2\n");
}

// The figures are asked of the service only where they are wanted: every other byte on the wire stays as it was.
void TestCli::asksForTheFiguresOnlyWhenWanted()
{
    const QByteArray answer = "^|^{}^|^";
    const QByteArray reply =
        "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(answer.size()) + "\r\n\r\n" + answer;
    ScriptedServer server({{reply}, {reply}, {reply}});
    settings::AppSettings settings;
    settings.search.appKey = AppKey;
    settings.search.apiHost = QStringLiteral("127.0.0.1:%1").arg(server.port());
    // Nothing, --details and a range of items in turn. The third asks for the figures as well,
    // since a search narrowed by a figure needs them in its answer.
    for (const QStringList& arguments : {QStringList{}, QStringList{QStringLiteral("--details")},
                                         QStringList{QStringLiteral("--items"), QStringLiteral("3")}}) {
        CapturedStream out;
        CapturedStream err;
        QCOMPARE(cli::RunSearches(cli::ParseOptions(QStringList{QStringLiteral("quendrix-search")} + arguments),
                                  settings, out.file(), err.file()),
                 0);
    }
    const QList<ScriptedServer::Request> requests = server.requests();
    QCOMPARE(requests.size(), 3);
    // The text goes on to &cid=0& on purpose: the nine fields begin with these same four, so the
    // names alone would also be found in the longer list.
    const QByteArray four = "&fields=shop_title,click_url,seller_credit,shop_type&cid=0&";
    const QByteArray nine = "&fields=shop_title,click_url,seller_credit,shop_type,user_id,seller_nick,commission_rate,"
                            "total_auction,auction_count&cid=0&";
    QVERIFY(requests.at(0).head.contains(four));
    QVERIFY(requests.at(1).head.contains(nine));
    // Goes on to the end of the request line, which proves that a single 3 sets the lower end of
    // the range and that neither an upper end nor a page number follows.
    QVERIFY(requests.at(2).head.contains(nine + "start_credit=5heart&end_credit=5goldencrown&pid=31415926"
                                                "&start_auctioncount=3 HTTP/1.1\r\n"));
}

void TestCli::rejectsBadOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("unknown level") << QStringList{QStringLiteral("--lowest"), QStringLiteral("6heart")}
                                   << QByteArray("--lowest: unknown credit level \"6heart\"");
    QTest::newRow("index out of range") << QStringList{QStringLiteral("--highest"), QStringLiteral("20")}
                                        << QByteArray("--highest: unknown credit level \"20\"");
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--colour")} << QByteArray("colour");
    QTest::newRow("malformed host") << QStringList{QStringLiteral("--host"), QStringLiteral("a b:1")}
                                    << QByteArray("not a HOST[:PORT]");
    // An empty value is an error of its own and not the same as leaving the option out, so the
    // search does not quietly go to another host.
    QTest::newRow("an empty host falls back to nothing")
        << QStringList{QStringLiteral("--host"), QString()} << QByteArray("--host: an empty HOST");
    QTest::newRow("an empty level") << QStringList{QStringLiteral("--lowest"), QString()}
                                    << QByteArray("--lowest: unknown credit level \"\"");
    QTest::newRow("no pages") << QStringList{QStringLiteral("--pages"), QStringLiteral("0")}
                              << QByteArray("--pages: not a number of pages from 1 to 100: \"0\"");
    // 100 is the highest number allowed, so this row and the one with 0 stand just outside the two
    // ends of the range.
    QTest::newRow("more pages than the service lists")
        << QStringList{QStringLiteral("--pages"), QStringLiteral("101")}
        << QByteArray("--pages: not a number of pages from 1 to 100: \"101\"");
    QTest::newRow("pages and all") << QStringList{QStringLiteral("--pages"), QStringLiteral("2"),
                                                  QStringLiteral("--all")}
                                   << QByteArray("--pages and --all cannot be used together");
    QTest::newRow("the query texts of every page")
        << QStringList{QStringLiteral("--print-query"), QStringLiteral("--all")}
        << QByteArray("--print-query cannot be used with --all");
    QTest::newRow("an empty time") << QStringList{QStringLiteral("--max-time"), QString()}
                                   << QByteArray("--max-time: not a number of seconds");
    QTest::newRow("no time at all") << QStringList{QStringLiteral("--max-time"), QStringLiteral("0")}
                                    << QByteArray("--max-time: not a number of seconds");
    // 0.0001 seconds are a tenth of a millisecond, which a whole number of milliseconds cannot
    // hold. It gets other words than 0, which is refused as no number of seconds.
    QTest::newRow("less than a millisecond") << QStringList{QStringLiteral("--max-time"), QStringLiteral("0.0001")}
                                             << QByteArray("--max-time: less than a millisecond: \"0.0001\"");
    QTest::newRow("two key commands") << QStringList{QStringLiteral("--set-key"), QStringLiteral("--forget-key")}
                                      << QByteArray("--set-key and --forget-key cannot be used together");
    QTest::newRow("a key command and a search")
        << QStringList{QStringLiteral("--set-key"), QStringLiteral("-k"), QStringLiteral("x")}
        << QByteArray("--set-key cannot be used with --keyword");
    QTest::newRow("query texts and the settings")
        << QStringList{QStringLiteral("--print-query"), QStringLiteral("--settings")}
        << QByteArray("--settings and --print-query cannot be used together");
    QTest::newRow("JSON without the history")
        << QStringList{QStringLiteral("--json")} << QByteArray("--json goes with --history or --marks only");
    QTest::newRow("what is new, with no history to compare with")
        << QStringList{QStringLiteral("--new"), QStringLiteral("--no-history")}
        << QByteArray("--new cannot be used with --no-history");
    QTest::newRow("the history and a search")
        << QStringList{QStringLiteral("--history"), QStringLiteral("-k"), QStringLiteral("x")}
        << QByteArray("--history cannot be used with --keyword");
    QTest::newRow("no such search in the history") << QStringList{QStringLiteral("--from-history"), QStringLiteral("0")}
                                                   << QByteArray("--from-history: not a number from 1 on: \"0\"");
    // Builds the arguments for one option and its value, to keep the rows below short.
    const auto figure = [](const char* option, const char* value) {
        return QStringList{QString::fromLatin1(option), QString::fromLatin1(value)};
    };
    QTest::newRow("a commission that is no number")
        << figure("--commission", "abc")
        << QByteArray("--commission: not a percent with up to two decimals, or a range of them (MIN or MIN-MAX): "
                      "\"abc\"");
    QTest::newRow("a commission over 100 %")
        << figure("--commission", "101") << QByteArray("--commission: over 100 %: \"101\"");
    // The service takes hundredths of a percent: 5.5 is 550, but 5.125 would be 512.5, which has
    // no whole form.
    QTest::newRow("three decimals of a percent")
        << figure("--commission", "5.125") << QByteArray("--commission: not a percent with up to two decimals");
    // The minus sign also separates the two ends of a range. A value that starts with one is
    // refused as a whole, not read as a range without a lower end.
    QTest::newRow("a negative item count")
        << figure("--items", "-5")
        << QByteArray("--items: not a whole number, or a range of them (MIN or MIN-MAX): \"-5\"");
    QTest::newRow("a range of three") << figure("--promotions", "1-2-3")
                                      << QByteArray("--promotions: not a whole number, or a range of them");
    QTest::newRow("an order the service has not")
        << figure("--sort", "price") << QByteArray("--sort: not commission, promotions or items: \"price\"");
    // The direction alone means nothing without a field to order by, so it is refused and not
    // ignored.
    QTest::newRow("lowest first of no order")
        << QStringList{QStringLiteral("--ascending")} << QByteArray("--ascending goes with --sort");
}

void TestCli::rejectsBadOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, message);
    const Run run = search(arguments);
    // A refused command line gives exit code 2, nothing on standard output and exactly one line on
    // standard error, so a script that reads the output never takes a message for a result.
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(run.err.contains(message), run.err.constData());
    QCOMPARE(run.err.count('\n'), 1);
}

void TestCli::searchesTheStandin()
{
    const Run run = search({QStringLiteral("-k"), QStringLiteral("江南"), QStringLiteral("-k"), QString(),
                            QStringLiteral("-m"), QStringLiteral("--lowest"), QStringLiteral("1crown"),
                            QStringLiteral("--highest"), QStringLiteral("5crown")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(!run.out.contains(AppKey));
    QVERIFY(!run.err.contains(AppKey));
    const QList<QByteArray> lines = run.out.split('\n');
    QCOMPARE(lines.size(), 3); // two searches and the empty rest after the last newline

    // Both searches are held to the same limits, the one with a keyword and the one over every
    // category.
    for (const QByteArray& line : lines.first(2)) {
        const QJsonObject response =
            QJsonDocument::fromJson(line).object().value(QLatin1String("taobaoke_shops_get_response")).toObject();
        const QJsonArray shops =
            response.value(QLatin1String("taobaoke_shops")).toObject().value(QLatin1String("taobaoke_shop")).toArray();
        QVERIFY(!shops.isEmpty());
        // The total counts the shops that pass, and here they all fit on one page, so it equals
        // the number listed.
        QCOMPARE(response.value(QLatin1String("total_results")).toInt(), shops.size());
        for (const auto& value : shops) {
            const QJsonObject shop = value.toObject();
            const int credit = shop.value(QLatin1String("seller_credit")).toString().toInt();
            // The answer counts levels from 1, the options from 0. 2crown is index 11 (see
            // parsesOptions_data), so 1crown is index 10 and seller_credit 11, and 5crown is 15.
            QVERIFY(credit >= 11 && credit <= 15);
            // With -m every shop listed has to be of type B.
            QCOMPARE(shop.value(QLatin1String("shop_type")).toString(), QStringLiteral("B"));
            QVERIFY(shop.value(QLatin1String("click_url")).toString().contains(QStringLiteral("mm_27182818_")));
        }
    }
    // The results come in the order of the keywords, so the first line belongs to the one with 江南.
    QVERIFY(QString::fromUtf8(lines.at(0)).contains(QStringLiteral("江南")));
    // The pid that printsQueryTexts shows in the query must not come back in the printed result,
    // whose links hold mm_27182818_ instead.
    QVERIFY(!lines.at(0).contains("31415926"));
}

void TestCli::readsEveryPage_data()
{
    // The stand-in's options: 240 shops, 40 a page unless told; 192 of them from 5heart, the lowest level searched.
    QTest::addColumn<QStringList>("standin");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("shops");
    QTest::addColumn<int>("requests");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("failure"); // a line on stderr: why the paging stopped, or where a page failed
    const QStringList all{QStringLiteral("--all")};
    // 192 shops at 40 a page need 5 requests: four full pages make 160, and the fifth holds the
    // last 32.
    QTest::newRow("every page") << QStringList() << all << 192 << 5 << 0
                                << QStringLiteral(
                                       "quendrix-search: search 1 (\"\"): paging: complete, 192 shops listed\n");
    QTest::newRow("the first two pages") << QStringList() << QStringList{QStringLiteral("--pages"), QStringLiteral("2")}
                                         << 80 << 2 << 0 << QString();
    // With 240 shops a page the first answer already holds all 192, so no second request may
    // follow.
    QTest::newRow("one page holds them all")
        << QStringList{QStringLiteral("--page-size"), QStringLiteral("240")} << all << 192 << 1 << 0 << QString();
    // Pages 1 and 2 bring 2 x 40 = 80 shops, and the third request fails. The failed request is
    // counted too, which makes 3, and the exit code is 3 although shops are printed.
    QTest::newRow("page 3 fails: the shops so far, and why")
        << QStringList{QStringLiteral("--fail-page"), QStringLiteral("3")} << all << 80 << 3 << 3
        << QStringLiteral("quendrix-search: search 1 (\"\"): page 3: %1 answered HTTP 503, without results\n");
    // This page holds an error of the service instead of shops. The reason then names the error's
    // code and text, not an HTTP status.
    QTest::newRow("page 2 is the service's error: its code and words")
        << QStringList{QStringLiteral("--limit-page"), QStringLiteral("2")} << all << 40 << 2 << 3
        << QStringLiteral("quendrix-search: search 1 (\"\"): page 2: %1 answered error 7: App Call Limited\n");
}

// The pages of a search as one answer of a single page's shape, shops in order, one -v line a page; a page that fails
// still prints the shops before it.
void TestCli::readsEveryPage()
{
    QFETCH(QStringList, standin);
    QFETCH(QStringList, options);
    QFETCH(int, shops);
    QFETCH(int, requests);
    QFETCH(int, exitCode);
    QFETCH(QString, failure);
    const Standin server(standin);
    const QString& host = server.host;
    QVERIFY(!host.isEmpty());
    const Run run = search(QStringList{QStringLiteral("-v"), QStringLiteral("--host"), host} + options);
    QCOMPARE(run.exitCode, exitCode);
    // However many pages were read, the search prints one line.
    QCOMPARE(run.out.count('\n'), 1);
    const QJsonObject response =
        QJsonDocument::fromJson(run.out).object().value(QLatin1String("taobaoke_shops_get_response")).toObject();
    const QJsonArray listed =
        response.value(QLatin1String("taobaoke_shops")).toObject().value(QLatin1String("taobaoke_shop")).toArray();
    QCOMPARE(listed.size(), shops);
    // The total stays what the service says, 192, also where the paging stopped after 80 or 40
    // shops.
    QCOMPARE(response.value(QLatin1String("total_results")).toInt(), 192);
    QStringList titles;
    for (const auto& shop : listed)
        titles.append(shop.toObject().value(QLatin1String("shop_title")).toString());
    // A set drops repeated titles, so an equal size proves that no shop was taken twice from
    // neighbouring pages.
    QCOMPARE(QSet<QString>(titles.begin(), titles.end()).size(), shops);
    const QStringList told = QString::fromUtf8(run.err).split(u'\n', Qt::SkipEmptyParts);
    // Each request leaves one -v line with its size, so counting the lines that hold " bytes, "
    // counts the requests, the failed one included.
    QCOMPARE(told.filter(QStringLiteral(" bytes, ")).size(), requests);
    if (!failure.isEmpty())
        QVERIFY2(run.err.contains(failure.arg(host).toUtf8()), run.err.constData());
}

void TestCli::standinNarrowsAndOrdersAcrossPages_data()
{
    QTest::addColumn<QStringList>("standin");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("fields"); // each shop's
    // The numbers 4 and 9 are the lengths of the two field lists that
    // asksForTheFiguresOnlyWhenWanted compares.
    QTest::newRow("the four fields, unasked for more") << QStringList{} << QStringList{} << 4;
    QTest::newRow("the figures asked for") << QStringList{} << QStringList{QStringLiteral("--details")} << 9;
    // Small pages put many page borders into the list. An order that held only within each page
    // would break at one of them.
    QTest::newRow("a commission range and an order by promotions, lowest first, over pages of 7")
        << QStringList{QStringLiteral("--page-size"), QStringLiteral("7")}
        << QStringList{QStringLiteral("--commission"), QStringLiteral("10-20"), QStringLiteral("--sort"),
                       QStringLiteral("promotions"), QStringLiteral("--ascending")}
        << 9;
    QTest::newRow("items, highest first, odd figures among them")
        << QStringList{QStringLiteral("--page-size"), QStringLiteral("9"), QStringLiteral("--odd-figures")}
        << QStringList{QStringLiteral("--items"), QStringLiteral("100"), QStringLiteral("--sort"),
                       QStringLiteral("items")}
        << -1; // every fifth shop leaves a figure out
}

// The stand-in answers the fields asked for, keeps to the ranges, orders across pages (page 2 goes on where page 1
// ended) and counts in total_results the shops that pass.
void TestCli::standinNarrowsAndOrdersAcrossPages()
{
    QFETCH(QStringList, standin);
    QFETCH(QStringList, options);
    QFETCH(int, fields);
    const Standin server(standin);
    const QString& host = server.host;
    QVERIFY(!host.isEmpty());
    // --no-history keeps these runs out of the history that other tests count.
    const Run run = search(
        QStringList{QStringLiteral("--host"), host, QStringLiteral("--all"), QStringLiteral("--no-history")} + options);
    QCOMPARE(run.exitCode, 0);
    const QJsonObject response =
        QJsonDocument::fromJson(run.out).object().value(QLatin1String("taobaoke_shops_get_response")).toObject();
    const QJsonArray listed =
        response.value(QLatin1String("taobaoke_shops")).toObject().value(QLatin1String("taobaoke_shop")).toArray();
    QVERIFY(!listed.isEmpty());
    // --all lists every shop that passes, so the total has to be the count after the narrowing and
    // not that of all shops.
    QCOMPARE(response.value(QLatin1String("total_results")).toInt(), listed.size());
    // The words for --sort differ from the fields in the answer: promotions is total_auction and
    // items is auction_count. Without an order the name stays empty and the comparison below is
    // left out.
    const QString sortedBy = options.contains(QStringLiteral("promotions")) ? QStringLiteral("total_auction")
                             : options.contains(QStringLiteral("items"))    ? QStringLiteral("auction_count")
                                                                            : QString();
    const bool ascending = options.contains(QStringLiteral("--ascending"));
    // Starts outside the figures at the end where the order begins, so the first shop passes
    // whichever way the list runs.
    double last = ascending ? -1 : 1e18;
    for (const QJsonValue shop : listed) {
        const QJsonObject figures = shop.toObject();
        // -1 in the data marks a row where shops may lack a field, so the count is not checked
        // there.
        if (fields > 0)
            QCOMPARE(figures.size(), fields);
        if (options.contains(QStringLiteral("10-20"))) {
            const double rate = figures.value(QLatin1String("commission_rate")).toString().toDouble();
            // 10 to 20 percent in hundredths of a percent.
            QVERIFY2(rate >= 1000 && rate <= 2000, qPrintable(QString::number(rate)));
        }
        // An odd figure (text, empty, absurd) stands where the shop's real one orders it.
        static const QRegularExpression count(QStringLiteral("^[0-9]+$"));
        const QString text = figures.value(sortedBy).toString();
        const double value = text.toDouble();
        // A figure that is not made of digits only is passed over and last keeps the value before
        // it, so the next plain figure is compared with the last plain one.
        if (!sortedBy.isEmpty() && count.match(text).hasMatch()) {
            QVERIFY2(ascending ? value >= last : value <= last, qPrintable(QString::number(value)));
            last = value;
        }
    }
}

void TestCli::saysWhySearchesFailed_data()
{
    // Empty means that nothing listens at all. "close" and "stall" are instructions to the test
    // below and are not sent; any other value goes out byte for byte.
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("reason");
    QTest::newRow("nothing listens") << QByteArray() << QStringList() << QStringLiteral("connection refused by %1");
    QTest::newRow("nothing listens, within a time in all")
        << QByteArray() << QStringList{QStringLiteral("--max-time"), QStringLiteral("30")}
        << QStringLiteral("connection refused by %1");
    QTest::newRow("closed before an answer")
        << QByteArray("close") << QStringList() << QStringLiteral("%1 closed the connection before answering");
    // The chunk announces 5 bytes and only 3 come before the connection closes, so the answer is
    // known to be cut short.
    QTest::newRow("closed inside the answer")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n^|^") << QStringList()
        << QStringLiteral("%1 closed the connection in the middle of its answer");
    QTest::newRow("HTTP 404") << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n") << QStringList()
                              << QStringLiteral("%1 answered HTTP 404, without results");
    // Without a length the body would end only when the connection does, and this server keeps it
    // open. The failure has to be told from the status and not after waiting for an end.
    QTest::newRow("HTTP 404 without a length, on a kept connection")
        << QByteArray("HTTP/1.1 404 Not Found\r\n\r\nnot here") << QStringList()
        << QStringLiteral("%1 answered HTTP 404, without results");
    QTest::newRow("HTTP 200 sending elsewhere")
        << QByteArray("HTTP/1.1 200 OK\r\nLocation: http://elsewhere.test/\r\nContent-Length: 0\r\n\r\n")
        << QStringList() << QStringLiteral("%1 answered HTTP 200 sending elsewhere, without results");
    // All 6 announced bytes arrive, but the closing ^|^ is not among them, so the fault lies in
    // the content and not in the connection.
    QTest::newRow("no payload") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\n^|^abc") << QStringList()
                                << QStringLiteral("the answer from %1 holds no complete result");
    // Without --max-time a silent server is given 10 seconds, so this row really takes that long.
    QTest::newRow("silent for the read timeout")
        << QByteArray("stall") << QStringList() << QStringLiteral("no answer from %1 within 10 s");
}

void TestCli::saysWhySearchesFailed()
{
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, options);
    QFETCH(QString, reason);
    std::optional<ScriptedServer> server;
    quint16 port = 0;
    if (reply.isEmpty()) {
        // Port 0 lets the system pick a free one. The probe stops listening when this block ends,
        // so connecting to that port afterwards is refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    } else {
        using Then = ScriptedServer::Reply::Then;
        // The chunked reply has to be cut off by closing. The complete replies keep the connection
        // open, so that a close cannot be the reason of their failure.
        const Then then = reply == "close"            ? Then::Close
                          : reply == "stall"          ? Then::Stall
                          : reply.contains("chunked") ? Then::Close
                                                      : Then::Keep;
        const QByteArray bytes = reply == "close" || reply == "stall" ? QByteArray() : reply;
        // The same reply twice, so that a repeated request, should there be one, meets the same
        // failure.
        server.emplace(QList<ScriptedServer::Reply>{{bytes, then}, {bytes, then}});
        port = server->port();
    }
    const QString host = QStringLiteral("127.0.0.1:%1").arg(port);
    const Run run =
        search(QStringList{QStringLiteral("--host"), host, QStringLiteral("-k"), QStringLiteral("江南")} + options);
    QCOMPARE(run.exitCode, 3);
    QCOMPARE(run.out, QByteArray("\n"));
    // The whole of standard error is compared, so one search may give one reason only, with no
    // warning beside it.
    QCOMPARE(QString::fromUtf8(run.err),
             QStringLiteral("quendrix-search: search 1 (\"江南\"): ") + reason.arg(host) + u'\n');
}

void TestCli::reportsEachSearchWhenVerbose()
{
    const Run run =
        search({QStringLiteral("-v"), QStringLiteral("-k"), QStringLiteral("江南"), QStringLiteral("-k"), QString()});
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = QString::fromUtf8(run.err).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    // The raw string needs a delimiter, here re, because the pattern itself holds a bracket
    // followed by a quote, which would end a plain raw string.
    static const QRegularExpression line(
        QStringLiteral(R"re(^quendrix-search: search (\d) \("(.*)"\): HTTP/1\.1 200 OK, (\d+) bytes, \d+ ms$)re"));
    for (int i = 0; i < 2; ++i) {
        const QRegularExpressionMatch match = line.match(lines.at(i));
        QVERIFY2(match.hasMatch(), qPrintable(lines.at(i)));
        // Searches are numbered from 1 in the order of the keywords.
        QCOMPARE(match.captured(1).toInt(), i + 1);
        QVERIFY(match.captured(3).toInt() > 0);
    }
}

void TestCli::followsTheConventionsOfCommandLineTools()
{
    // The version is joined into the expected text when the test is built, so the test and both
    // programs have to be built with the same QuendrixVersion.h.
    QCOMPARE(search({QStringLiteral("--version")}).out, QByteArray("quendrix-search " QUENDRIX_VERSION "\n"));
    QCOMPARE(run(QStringLiteral(STANDIN_PROGRAM), {QStringLiteral("--version")}).out,
             QByteArray("quendrix-standin " QUENDRIX_VERSION "\n"));

    const QString settingsFile = m_config.filePath(QStringLiteral("quendrix/quendrix.conf"));
    const Run help = search({QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    QVERIFY(help.out.startsWith("Usage: quendrix-search [options]\n"));
    QVERIFY(help.out.contains("1goldencrown 2goldencrown 3goldencrown 4goldencrown 5goldencrown"));
    // The help names the settings file in use, here the one in m_config, so this check also shows
    // that the child took its folder from the environment.
    QVERIFY(QString::fromUtf8(help.out).contains(settingsFile));
    QVERIFY(
        run(QStringLiteral(STANDIN_PROGRAM), {QStringLiteral("--help")}).out.startsWith("Usage: quendrix-standin "));

    const Run settings = search({QStringLiteral("--settings")});
    QCOMPARE(settings.exitCode, 0);
    // \A and \z tie the pattern to the whole output, so no further line may appear. The store has
    // to be "none" with a reason in brackets, because environment() disables the session bus.
    static const QRegularExpression shown(QStringLiteral(
        "\\Asettings file: (.*)\nsecret store: none \\(.+\\)\nAppKey: set, read from (.*)\nApiHost: (.*)\n\\z"));
    const QRegularExpressionMatch match = shown.match(QString::fromUtf8(settings.out));
    QVERIFY2(match.hasMatch(), settings.out.constData());
    QCOMPARE(match.captured(1), settingsFile);
    QCOMPARE(match.captured(2), settingsFile);
    QCOMPARE(match.captured(3), m_standinHost);
}

void TestCli::standinRefusesBadArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--colour")} << QByteArray("Unknown option 'colour'");
    QTest::newRow("port not a number") << QStringList{QStringLiteral("--port"), QStringLiteral("x")}
                                       << QByteArray("--port takes a whole number from 0 on, not \"x\"");
    // 70000 is a whole number and passes the first check, so this row reaches the second one, for
    // the range of a port.
    QTest::newRow("port too large") << QStringList{QStringLiteral("--port"), QStringLiteral("70000")}
                                    << QByteArray("--port takes 0-65535, not 70000");
    QTest::newRow("negative shops") << QStringList{QStringLiteral("--shops"), QStringLiteral("-1")}
                                    << QByteArray("--shops takes a whole number from 0 on");
    QTest::newRow("unreadable answer") << QStringList{QStringLiteral("--answer"), QStringLiteral("/nonexistent")}
                                       << QByteArray("--answer: cannot read /nonexistent");
}

void TestCli::standinRefusesBadArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, message);
    const Run refused = run(QStringLiteral(STANDIN_PROGRAM), arguments);
    QCOMPARE(refused.exitCode, 2);
    // The message has to follow the program's name directly, so it must be the first thing said.
    QVERIFY2(refused.err.startsWith("quendrix-standin: " + message), refused.err.constData());
    QVERIFY(refused.out.isEmpty());
}

void TestCli::endsEachSearchWithinMaxTime()
{
    using Then = ScriptedServer::Reply::Then;
    // The status line comes and then nothing more, so each search has begun to read its answer
    // when its time runs out.
    ScriptedServer server(QList<ScriptedServer::Reply>(2, {QByteArray("HTTP/1.1 200 OK\r\n"), Then::Stall}));
    const QString host = QStringLiteral("127.0.0.1:%1").arg(server.port());
    // The limit counts for each search anew: the second still runs after the first has used up its
    // time. 0.3 seconds lie far below the 10 second read timeout, so only --max-time can end them,
    // and 0.30 is told back as 0.3.
    const Run run = search({QStringLiteral("-v"), QStringLiteral("--host"), host, QStringLiteral("--max-time"),
                            QStringLiteral("0.30"), QStringLiteral("-k"), QStringLiteral("a"), QStringLiteral("-k"),
                            QStringLiteral("b")});
    QCOMPARE(run.exitCode, 3);
    QCOMPARE(run.out, QByteArray("\n\n"));
    // The status line that came before the time ran out is still told.
    static const QRegularExpression told(QStringLiteral(
        "\\Aquendrix-search: search 1 \\(\"a\"\\): HTTP/1\\.1 200 OK, 0 bytes, \\d+ ms\n"
        "quendrix-search: search 1 \\(\"a\"\\): no complete answer from 127\\.0\\.0\\.1:\\d+ within 0\\.3 s\n"
        "quendrix-search: search 2 \\(\"b\"\\): HTTP/1\\.1 200 OK, 0 bytes, \\d+ ms\n"
        "quendrix-search: search 2 \\(\"b\"\\): no complete answer from 127\\.0\\.0\\.1:\\d+ within 0\\.3 s\n\\z"));
    QVERIFY2(told.match(QString::fromUtf8(run.err)).hasMatch(), run.err.constData());
}

void TestCli::printsEachResultOnOneLine()
{
    // Pretty-printed JSON and bytes that would drive a terminal, in the first of two searches.
    const QByteArray payload = "{\n\t\"a\": \"x\x1b]2;owned\x07\",\r\n\t\"b\": 1\n}";
    // Only what lies between the two marks is the result, and the length counts both marks as
    // well.
    const QByteArray answer = "^|^" + payload + "^|^";
    ScriptedServer server(
        {{"HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(answer.size()) + "\r\n\r\n" + answer},
         {QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n^|^[2]^|^")}});
    const Run run = search({QStringLiteral("--host"), QStringLiteral("127.0.0.1:%1").arg(server.port()),
                            QStringLiteral("-k"), QStringLiteral("a"), QStringLiteral("-k"), QStringLiteral("b")});
    QCOMPARE(run.exitCode, 0);
    const QList<QByteArray> lines = run.out.split('\n');
    QCOMPARE(lines.size(), 3);
    // Each line break and tab becomes one space: the two after the brace give two spaces, the
    // three after the comma give three. ESC and BEL become JSON escapes, so the line drives no
    // terminal and a JSON reader still gets the same text.
    QCOMPARE(lines.at(0), QByteArray(R"({  "a": "x\u001b]2;owned\u0007",   "b": 1 })"));
    QCOMPARE(lines.at(1), QByteArray("[2]"));
    QJsonParseError error;
    QCOMPARE(QJsonDocument::fromJson(lines.at(0), &error).object().value(QStringLiteral("a")).toString(),
             QStringLiteral("x\x1b]2;owned\x07"));
}

void TestCli::failsWhenOutputCannotBeWritten_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("closed"); // standard output closed, else a full disk
    // Two searches, so that going on after the first unwritten line would show as a second
    // message.
    const QStringList twoSearches{QStringLiteral("-k"), QStringLiteral("a"), QStringLiteral("-k"), QStringLiteral("b")};
    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << false;
    QTest::newRow("version") << QStringList{QStringLiteral("--version")} << false;
    QTest::newRow("query texts") << QStringList{QStringLiteral("--print-query")} << false;
    QTest::newRow("searches: stop at the first line") << twoSearches << false;
    QTest::newRow("searches: none with the output closed") << twoSearches << true;
    QTest::newRow("every page: none asked for with the output closed") << QStringList{QStringLiteral("--all")} << true;
}

// The first output that cannot be written ends the program, with one line that says why.
void TestCli::failsWhenOutputCannotBeWritten()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, closed);
    const QByteArray keptBefore = search({QStringLiteral("--history")}).out;
    QProcess process;
    process.setProcessEnvironment(environment());
    if (closed) {
        // The shell closes its standard output and then replaces itself with the program, so the
        // exit code and the messages are the program's own. Passing it as $0 and the rest as "$@"
        // spares any quoting of the arguments.
        process.start(QStringLiteral("/bin/sh"),
                      QStringList{QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$@\" >&-"),
                                  QStringLiteral(SEARCH_PROGRAM)} +
                          arguments);
    } else {
        // On Linux every write to /dev/full fails as on a full disk.
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
        process.start(QStringLiteral(SEARCH_PROGRAM), arguments);
    }
    QVERIFY(process.waitForFinished(20000));
    // 1 is the code for output that cannot be written, apart from 2 for bad options and 3 for a
    // failed search.
    QCOMPARE(process.exitCode(), 1);
    const QByteArray err = process.readAllStandardError();
    QVERIFY2(err.startsWith("quendrix-search: cannot write the output: ") && err.count('\n') == 1, err.constData());
    // A search whose line was never written is not kept either.
    QCOMPARE(search({QStringLiteral("--history")}).out, keptBefore);
}

// A program ended while it searches leaves every line it wrote whole, however long.
void TestCli::writesEachLineWhole()
{
    // A megabyte is far more than one output buffer usually holds, so a line sent in pieces would
    // have every chance to be left half written.
    const QByteArray text = QByteArray(1024 * 1024, 'x');
    const QByteArray answer = "^|^" + text + "^|^";
    ScriptedServer server(
        {{"HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(answer.size()) + "\r\n\r\n" + answer},
         {QByteArray(), ScriptedServer::Reply::Then::Stall}});
    QTemporaryDir folder;
    const QString output = folder.filePath(QStringLiteral("out"));
    QProcess process;
    process.setProcessEnvironment(environment());
    process.setStandardOutputFile(output);
    process.start(QStringLiteral(SEARCH_PROGRAM),
                  {QStringLiteral("--host"), QStringLiteral("127.0.0.1:%1").arg(server.port()), QStringLiteral("-k"),
                   QStringLiteral("a"), QStringLiteral("-k"), QStringLiteral("b")});
    // The second request shows that the program has gone on from the first search, and the stalled
    // reply keeps it busy with the second. Ending it earlier might catch it before there was a
    // line to write.
    QVERIFY(server.waitForRequests(2, std::chrono::seconds(20)));
    process.terminate();
    QVERIFY(process.waitForFinished(20000));
    QFile written(output);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The file holds the first line with its newline and nothing of the search that was cut off,
    // not even an empty line.
    QVERIFY(written.readAll() == text + '\n');
}

void TestCli::setKeyGivesTheTerminalBack_data()
{
    // Each of these signals ends a process by default, which is why a program that switched echo
    // off has to act before it goes.
    QTest::addColumn<int>("signal");
    QTest::newRow("Ctrl+C") << SIGINT;
    QTest::newRow("a kill") << SIGTERM;
    QTest::newRow("the terminal hung up") << SIGHUP;
    QTest::newRow("Ctrl+\\") << SIGQUIT;
}

void TestCli::setKeyGivesTheTerminalBack()
{
    QFETCH(int, signal);
    int terminal = -1;
    int side = -1;
    // Makes a pair of ends: the program gets side as its terminal, and the test keeps both open to
    // look at the settings.
    QVERIFY(openpty(&terminal, &side, nullptr, nullptr, nullptr) == 0);
    int errors[2];
    // The messages get a pipe of their own, so the test can wait for the prompt without reading
    // from the terminal.
    QVERIFY(pipe(errors) == 0);
    // Both strings are made before the fork. In the child only simple system calls may follow
    // until execve, and building a QByteArray could allocate memory.
    const QByteArray program = SEARCH_PROGRAM;
    const QByteArray config = "XDG_CONFIG_HOME=" + m_config.path().toLocal8Bit();
    const pid_t child = fork();
    if (child == 0) {
        dup2(side, STDIN_FILENO);
        dup2(errors[1], STDERR_FILENO);
        char* const arguments[] = {const_cast<char*>(program.constData()), const_cast<char*>("--set-key"), nullptr};
        // execve replaces the whole environment, so the program sees these two variables and
        // nothing else.
        char* const environment[] = {const_cast<char*>(config.constData()),
                                     const_cast<char*>("DBUS_SESSION_BUS_ADDRESS=disabled:"), nullptr};
        execve(arguments[0], arguments, environment);
        // Reached only when execve fails. _exit leaves out the clean-up of the test program, which
        // the child would otherwise run a second time with copied buffers.
        _exit(127);
    }
    // As long as the test held this end open, read() below would not see the end of the pipe when
    // the child dies early, and would wait without end.
    close(errors[1]);
    // The prompt comes once echo is off.
    QByteArray prompt;
    char byte = 0;
    // Reads one byte at a time, to stop right after the prompt. The loop also ends when the pipe
    // does.
    while (!prompt.endsWith("Application key: ") && read(errors[0], &byte, 1) == 1)
        prompt += byte;
    termios quiet{};
    // The settings belong to the terminal and not to a process, so they can be read here through
    // side. For the same reason echo would stay off after the program has gone, if it were not put
    // back.
    QVERIFY(tcgetattr(side, &quiet) == 0);
    QVERIFY(!(quiet.c_lflag & ECHO));
    kill(child, signal);
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    // The program has to die of the signal itself and not leave with an exit code, so that whoever
    // started it can see why it ended.
    QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == signal);
    termios after{};
    QVERIFY(tcgetattr(side, &after) == 0);
    // What is needed is already in after, so the descriptors are closed before the last check,
    // which may leave the function.
    close(errors[0]);
    close(side);
    close(terminal);
    QVERIFY(after.c_lflag & ECHO);
}

void TestCli::escapesWhatTheServerSentWhenVerbose()
{
    // The control characters stand in the words after the status code, which -v repeats from the
    // server.
    ScriptedServer server(
        {{QByteArray("HTTP/1.1 200 \x1b]2;owned\x07\x1b[31mOK\r\nContent-Length: 7\r\n\r\n^|^x^|^")}});
    const Run run =
        search({QStringLiteral("-v"), QStringLiteral("--host"), QStringLiteral("127.0.0.1:%1").arg(server.port())});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(!run.err.contains('\x1b') && !run.err.contains('\x07'));
    QVERIFY2(run.err.contains("HTTP/1.1 200 \\x1b]2;owned\\x07\\x1b[31mOK, "), run.err.constData());
}

void TestCli::refusesASettingReadAsAList_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("said");
    // QSettings takes a comma outside quotes for the separator of a list. The host then arrives as
    // two pieces, and the message has to put the text together again as it was typed.
    QTest::newRow("a host with a comma") << QByteArray("ApiHost=127.0.0.1:9,2\nAppKey=k\n") << 2
                                         << QByteArray("not a HOST[:PORT]: \"127.0.0.1:9,2\"");
    QTest::newRow("a key with a comma") << QByteArray("AppKey=a,b\n") << 2
                                        << QByteArray("holds a comma outside double quotes");
    // Between quotes the comma belongs to the text, and the key goes out as a%2Cb.
    QTest::newRow("a key with a comma, quoted") << QByteArray("AppKey=\"a,b\"\n") << 0 << QByteArray();
}

void TestCli::refusesASettingReadAsAList()
{
    QFETCH(QByteArray, lines);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, said);
    ScriptedServer server({{QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\n^|^x^|^")}});
    QTemporaryDir config;
    QVERIFY(QDir(config.path()).mkpath(QStringLiteral("quendrix")));
    QFile file(config.filePath(QStringLiteral("quendrix/quendrix.conf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Written by hand, because QSettings would put quotes round a value with a comma and the rows
    // without quotes could not be made.
    file.write("[General]\n" + lines);
    file.close();
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    process.setProcessEnvironment(environment);
    QStringList arguments;
    // A row with ApiHost is about that setting, which --host would override. The others have no
    // host and need this server's.
    if (!lines.contains("ApiHost"))
        arguments << QStringLiteral("--host") << QStringLiteral("127.0.0.1:%1").arg(server.port());
    process.start(QStringLiteral(SEARCH_PROGRAM), arguments);
    QVERIFY(process.waitForFinished(60000));
    const QByteArray err = process.readAllStandardError();
    QCOMPARE(process.exitCode(), exitCode);
    QVERIFY2(err.contains(said), err.constData());
    // A setting that was refused must not lead to any request, which shows that it is checked
    // before the connection.
    if (exitCode == 0)
        QVERIFY(server.requests().last().head.contains("&app_key=a%2Cb&"));
    else
        QVERIFY(server.requests().isEmpty());
}

void TestCli::standinHoldsNoMoreThanItsClientsRead()
{
#if !defined(Q_OS_LINUX)
    QSKIP("reads the stand-in's peak memory from /proc");
#endif
    // 2,000 pipelined requests for a 512 KiB answer, read only once all are sent: the stand-in's peak memory
    // stays far below the 1 GB of answers (a copy for each), and every request is still answered.
    QTemporaryDir folder;
    QFile answer(folder.filePath(QStringLiteral("answer.bin")));
    QVERIFY(answer.open(QIODevice::WriteOnly));
    answer.write(QByteArray(512 * 1024, 'a'));
    answer.close();
    QProcess standin;
    // The answer is read from the file, so each of the requests asks for the same 512 KiB.
    standin.start(QStringLiteral(STANDIN_PROGRAM), {QStringLiteral("--answer"), answer.fileName()});
    QVERIFY(standin.waitForReadyRead(10000));
    const QUrl address(QString::fromLatin1(standin.readLine().trimmed()));

    constexpr int Requests = 2000;
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, quint16(address.port()));
    QVERIFY(client.waitForConnected(10000));
    // All requests go out in one write over one connection and ask for 2,000 x 524,288 =
    // 1,048,576,000 bytes. A server that prepared every answer at once would have to hold them
    // all.
    client.write(QByteArray("GET /apitools/getResult.htm?q=1 HTTP/1.1\r\nHost: x\r\n\r\n").repeated(Requests));
    qint64 received = 0;
    const qint64 expected = qint64(Requests) * (512 * 1024);
    // Ends when enough has come or when nothing comes for 10 seconds; the check of received
    // further down tells the two apart.
    while (received < expected && client.waitForReadyRead(10000)) {
        const QByteArray bytes = client.readAll();
        received += bytes.size(); // heads included: the total only has to pass the bodies alone
    }
    QFile status(QStringLiteral("/proc/%1/status").arg(standin.processId()));
    QVERIFY(status.open(QIODevice::ReadOnly));
    const QByteArray lines = status.readAll();
    standin.terminate();
    standin.waitForFinished(5000);
    QVERIFY2(received >= expected, qPrintable(QString::number(received)));
    // VmHWM is the highest resident memory so far, so a peak that has already gone down again
    // still counts.
    static const QRegularExpression peak(QStringLiteral(R"(VmHWM:\s+(\d+) kB)"));
    // Without a match the text is empty and becomes 0, which the check below refuses, so a missing
    // line cannot pass as low memory.
    const qint64 peakKiB = peak.match(QString::fromLatin1(lines)).captured(1).toLongLong();
    // Half of what holding every answer takes; a sanitizer build keeps freed memory a while.
    QVERIFY2(peakKiB > 0 && peakKiB < 512 * 1024, qPrintable(QStringLiteral("peak %1 KiB").arg(peakKiB)));
}

void TestCli::standinAcceptsAgainOnceDescriptorsAreFree()
{
    constexpr rlim_t Descriptors = 24;
    QProcess standin;
    standin.setChildProcessModifier([] {
        const rlimit few{Descriptors, Descriptors};
        setrlimit(RLIMIT_NOFILE, &few);
    });
    standin.start(QStringLiteral(STANDIN_PROGRAM), {});
    QVERIFY(standin.waitForReadyRead(10000));
    const QUrl address(QString::fromLatin1(standin.readLine().trimmed()));
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    // 48 connections for a process that may hold 24 descriptors, so part of them must wait to be
    // accepted. connectToHost returns at once, and the event loop run by the wait below carries
    // the connections on.
    for (rlim_t i = 0; i < 2 * Descriptors; ++i) {
        clients.push_back(std::make_unique<QTcpSocket>());
        clients.back()->connectToHost(QHostAddress::LocalHost, quint16(address.port()));
    }
    // The stand-in says when it holds all it can; the check runs more than once, so what it read is kept.
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += standin.readAllStandardError()).contains("others wait"), 10000);
    clients.clear();
    const Run run = search({QStringLiteral("--host"), QStringLiteral("127.0.0.1:%1").arg(address.port())});
    standin.terminate();
    standin.waitForFinished(5000);
    QCOMPARE(run.exitCode, 0);
}

void TestCli::standinLogsNoControlCharacters()
{
    // A right-to-left override and a C1 control (CSI) in the query, as a hostile client might send them.
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, quint16(m_standinHost.section(u':', 1).toInt()));
    QVERIFY(client.waitForConnected(10000));
    client.write("GET /apitools/getResult.htm?q=%E2%80%AEx%C2%9B31m HTTP/1.1\r\nHost: x\r\n\r\n");
    QVERIFY(client.waitForReadyRead(10000));
    // The log's lines of earlier tests' searches come first.
    QByteArray line;
    // Lines already buffered are taken first, because waitForReadyRead waits for new data and
    // would not report them. If nothing comes for 10 seconds the loop ends, and the comparison
    // shows the last line read.
    while (!line.startsWith("GET q=") && (m_standin.canReadLine() || m_standin.waitForReadyRead(10000)))
        line = m_standin.readLine();
    QCOMPARE(line, QByteArray("GET q=\\u202ex\\u009b31m 200\n"));
}

void TestCli::refusesAHostOthersCanChange_data()
{
    QTest::addColumn<bool>("throughALink"); // else the file itself is writable by its group
    QTest::newRow("the file writable by its group") << false;
    QTest::newRow("a link in a folder others can write") << true;
}

// Whoever can change the file, or where it is read from, chooses where the key goes.
void TestCli::refusesAHostOthersCanChange()
{
    QFETCH(bool, throughALink);
    const QString file = m_config.filePath(QStringLiteral("quendrix/quendrix.conf"));
    const QString real = m_config.filePath(QStringLiteral("quendrix/real.conf"));
    const QString shared = m_config.filePath(QStringLiteral("shared"));
    const QString link = shared + QStringLiteral("/quendrix.conf");
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    if (throughALink) {
        // quendrix.conf -> shared/quendrix.conf -> real.conf: the second link can be pointed elsewhere by anyone.
        QVERIFY(QDir().mkdir(shared));
        // Every read, write and execute bit is set, so any account may replace the link in this
        // folder.
        QVERIFY(QFile::setPermissions(shared, QFile::Permissions(0x7777)));
        QVERIFY(QFile::rename(file, real));
        // A relative target counts from the folder the link lies in, here shared, so the first
        // step leads back up to m_config.
        QVERIFY(QFile::link(QStringLiteral("../quendrix/real.conf"), link));
        QVERIFY(QFile::link(QStringLiteral("../shared/quendrix.conf"), file));
    } else {
        // Mode 0620: nobody else can read the file, but its group can write to it, and that alone
        // has to be enough for a refusal.
        QVERIFY(QFile::setPermissions(file, ownerOnly | QFile::WriteGroup));
    }
    // All three runs come before the file is put back, and all checks after it. A failed check
    // leaves the function at once, and the shared settings file would stay changed for the tests
    // that follow.
    const Run refused = search({QStringLiteral("-k"), QStringLiteral("a")});
    const Run shown = search({QStringLiteral("--settings")});
    // A host from the command line does not come from the changeable file, so this search is
    // expected to succeed.
    const Run overridden = search({QStringLiteral("--host"), m_standinHost});
    if (throughALink) {
        QVERIFY(QFile::remove(file) && QFile::remove(link) && QDir().rmdir(shared));
        QVERIFY(QFile::rename(real, file));
    } else {
        QVERIFY(QFile::setPermissions(file, ownerOnly));
    }
    // With the links, the path to name is the one in the middle that others can replace, not the
    // settings file where the way begins.
    const QString changeable = throughALink ? link : file;
    // Counts as a failed search and not as a wrong command line, which would be 2.
    QCOMPARE(refused.exitCode, 3);
    QCOMPARE(QString::fromUtf8(refused.err),
             QStringLiteral("quendrix-search: search 1 (\"a\"): the key is not sent to the ApiHost setting: other "
                            "accounts can change %1\n")
                 .arg(changeable));
    QVERIFY2(shown.out.contains(" (not sent the key: other accounts can change " + changeable.toUtf8() + ")\n"),
             shown.out.constData());
    QCOMPARE(overridden.exitCode, 0);
}

void TestCli::neverPrintsTheKey_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("search") << QStringList{QStringLiteral("-k"), QStringLiteral("江南")};
    QTest::newRow("query texts") << QStringList{QStringLiteral("--print-query")};
    QTest::newRow("bad option") << QStringList{QStringLiteral("--lowest"), QStringLiteral("99")};
    // Nothing is expected to listen on this port, so the row covers the messages of a search that
    // finds no server.
    QTest::newRow("tool away") << QStringList{QStringLiteral("--host"), QStringLiteral("127.0.0.1:1")};
    QTest::newRow("verbose") << QStringList{QStringLiteral("-v")};
    QTest::newRow("settings") << QStringList{QStringLiteral("--settings")};
    QTest::newRow("help") << QStringList{QStringLiteral("--help")};
}

void TestCli::neverPrintsTheKey()
{
    QFETCH(QStringList, arguments);
    // The exit code is left out on purpose, as some rows fail by design and only what is printed
    // counts.
    const Run run = search(arguments);
    const QByteArray printed = run.out + run.err;
    // The key in its wire form, decoded, and each of its escapes' decoded characters.
    const QByteArray decoded = QByteArray::fromPercentEncoding(AppKey);
    QVERIFY(!printed.contains(AppKey));
    QVERIFY(!printed.contains(decoded));
    // Single characters are looked for as well, so a piece of the decoded key would show. This
    // holds only while the key's characters occur in none of the printed texts, so a keyword or
    // message that shares one would fail here.
    for (const QChar character : QString::fromUtf8(decoded))
        QVERIFY(!QString::fromUtf8(printed).contains(character));
}

namespace {

// The shops' titles of an answer of the service's shape, and its total_results.
std::pair<QStringList, int> shopsOf(const QByteArray& line)
{
    const QJsonObject response =
        QJsonDocument::fromJson(line).object().value(QLatin1String("taobaoke_shops_get_response")).toObject();
    QStringList titles;
    for (const auto& shop :
         response.value(QLatin1String("taobaoke_shops")).toObject().value(QLatin1String("taobaoke_shop")).toArray())
        titles.append(shop.toObject().value(QLatin1String("shop_title")).toString());
    // Going through QVariant takes a total given as a number or as text, where QJsonValue::toInt()
    // would give 0 for text. A line of another shape gives no titles and 0.
    return {titles, response.value(QLatin1String("total_results")).toVariant().toInt()};
}

} // namespace

// Searches are kept: --history lists them, --from-history prints one without a request, --new prints only what the
// last search with the same inputs did not list, --no-history keeps nothing.
void TestCli::keepsSearchesInTheHistory()
{
    // Earlier tests left searches in the shared history, and the counts and numbers below hold
    // only when it starts empty.
    QCOMPARE(search({QStringLiteral("--forget-history")}).exitCode, 0);
    QCOMPARE(search({QStringLiteral("--history")}).out, QByteArray());
    const QStringList every; // one search of every category: more than a page of shops
    const Run first = search(every);
    QCOMPARE(first.exitCode, 0);
    const auto [firstShops, total] = shopsOf(first.out);
    QCOMPARE(firstShops.size(), 40);

    // The last search read one page: none of the second page's shops is known to be new.
    const Run twoPages =
        search(every + QStringList{QStringLiteral("--pages"), QStringLiteral("2"), QStringLiteral("--new")});
    QCOMPARE(twoPages.exitCode, 0);
    const auto [added, addedTotal] = shopsOf(twoPages.out);
    QCOMPARE(added, QStringList());
    QCOMPARE(addedTotal, total);
    QVERIFY2(twoPages.err.contains("read 1 page(s) only: no shop is said new"), twoPages.err.constData());
    // The last search now covers two pages and this one reads only the first again, so every shop
    // is known and nothing is left to print.
    QCOMPARE(shopsOf(search(every + QStringList{QStringLiteral("--new")}).out).first, QStringList());
    // Gives the history a chance to hold a fourth entry, which the count below would show.
    QCOMPARE(search({QStringLiteral("-k"), QStringLiteral("鞋"), QStringLiteral("--no-history")}).exitCode, 0);

    const Run listed = search({QStringLiteral("--history")});
    QCOMPARE(listed.exitCode, 0);
    QCOMPARE(listed.err, QByteArray());
    const QList<QByteArray> lines = listed.out.trimmed().split('\n');
    // Kept are the first search, the one over two pages and the last one with --new, newest first.
    // They count the shops that were found, 40, 80 and 40, although --new printed none of them.
    QCOMPARE(lines.size(), 3);
    const QRegularExpression newest(QStringLiteral(
        "^1\\t20\\d\\d-\\d\\d-\\d\\d \\d\\d:\\d\\d\\t\\(all\\)\\t5heart-5goldencrown\\tall sellers\\t40 shops$"));
    QVERIFY2(newest.match(QString::fromUtf8(lines.at(0))).hasMatch(), lines.at(0).constData());
    QVERIFY(lines.at(1).startsWith("2\t") && lines.at(1).endsWith("\t80 shops"));
    const QList<QByteArray> json =
        search({QStringLiteral("--history"), QStringLiteral("--json")}).out.trimmed().split('\n');
    QCOMPARE(json.size(), 3);
    const QJsonObject second = QJsonDocument::fromJson(json.at(1)).object();
    QCOMPARE(second.value(QLatin1String("number")).toInt(), 2);
    QCOMPARE(second.value(QLatin1String("keyword")).toString(), QString());
    QCOMPARE(second.value(QLatin1String("pages")).toInt(), 2);
    QCOMPARE(second.value(QLatin1String("shops")).toInt(), 80);
    QCOMPARE(second.value(QLatin1String("host")).toString(), m_standinHost);

    // Numbers count from the newest, so 3 is the oldest entry, the first search of this test.
    const Run stored = search({QStringLiteral("--from-history"), QStringLiteral("3")});
    QCOMPARE(stored.exitCode, 0);
    QCOMPARE(shopsOf(stored.out), shopsOf(first.out));
    const Run missing = search({QStringLiteral("--from-history"), QStringLiteral("9")});
    // 5 is a code of its own for an entry that the history does not hold, apart from 2 for a
    // number that --from-history refuses, such as 0.
    QCOMPARE(missing.exitCode, 5);
    QCOMPARE(missing.err, QByteArray("quendrix-search: --from-history 9: the history holds 3 searches\n"));
    QCOMPARE(search({QStringLiteral("--forget-history")}).exitCode, 0);
    QCOMPARE(search({QStringLiteral("--history")}).out, QByteArray());
}

// --marks lists what the window noted of shops, the newest first, each field as text that cannot break the line;
// forgetting the searches leaves the marks.
void TestCli::printsTheShopsMarked()
{
    const QString path = m_config.filePath(QStringLiteral("data/quendrix/history.sqlite"));
    QCOMPARE(search({QStringLiteral("--marks")}).out, QByteArray());
    {
        using Kind = history::ShopMark::Kind;
        // Lives only inside this block, so the database is closed again before the program opens
        // it.
        history::SearchHistory kept(path);
        QVERIFY(kept.mark(
            {{QStringLiteral("http://a.test/1"), QStringLiteral("店甲"), QStringLiteral("http://a.test/1"),
              Kind::Following, QStringLiteral("周五\t回电\x1b[31m"), QDateTime(QDate(2027, 1, 2), QTime(9, 30))},
             {QStringLiteral("seller:小乙"), QStringLiteral("店乙"), QString(), Kind::None, QStringLiteral("问过"),
              QDateTime(QDate(2027, 1, 1), QTime(8, 0))}}));
    }
    QCOMPARE(search({QStringLiteral("--forget-history")}).exitCode, 0);
    const Run plain = search({QStringLiteral("--marks")});
    QCOMPARE(plain.exitCode, 0);
    // The columns are time, mark, title, address and note. A shop without an address is listed by
    // its key, and one without a mark gets a dash. The tab in the note is written as \x09, because
    // a real one would look like another column.
    QCOMPARE(QString::fromUtf8(plain.out),
             QStringLiteral("2027-01-02 09:30\t★ 关注\t店甲\thttp://a.test/1\t周五\\x09回电\\x1b[31m\n"
                            "2027-01-01 08:00\t-\t店乙\tseller:小乙\t问过\n"));
    const QList<QByteArray> json =
        search({QStringLiteral("--marks"), QStringLiteral("--json")}).out.trimmed().split('\n');
    QCOMPARE(json.size(), 2);
    const QJsonObject first = QJsonDocument::fromJson(json.at(0)).object();
    QCOMPARE(first.value(QLatin1String("mark")).toString(), QStringLiteral("following"));
    // In JSON the note stays complete: a reader gets back its tab and its ESC, which the plain
    // form shows as escapes only.
    QCOMPARE(first.value(QLatin1String("note")).toString(), QStringLiteral("周五\t回电\x1b[31m"));
    QVERIFY(first.value(QLatin1String("when")).toString().startsWith(QLatin1String("2027-01-02T09:30:00")));
    QCOMPARE(QJsonDocument::fromJson(json.at(1)).object().value(QLatin1String("shop")).toString(),
             QStringLiteral("seller:小乙"));
    // --marks is a command of its own and takes no search options, as --history does.
    QCOMPARE(search({QStringLiteral("--marks"), QStringLiteral("-k"), QStringLiteral("鞋")}).exitCode, 2);
}

// A history that cannot be read is set aside, said once, and the search goes on and is kept.
void TestCli::searchesOnPastABrokenHistory()
{
    const QString path = m_config.filePath(QStringLiteral("data/quendrix/history.sqlite"));
    // Makes the folder for the case that this test runs alone and nothing has been kept yet.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // 100 lines of 19 bytes, 1,900 bytes of plain text where SQLite looks for its header, so the
    // file is there and readable but no database.
    file.write(QByteArray("no database at all\n").repeated(100));
    file.close();
    const Run run = search({});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(shopsOf(run.out).first.size(), 40);
    // What follows ".broken-" is left open here, so only the beginning of the new name is fixed.
    QVERIFY2(run.err.startsWith("quendrix-search: the search history " + path.toUtf8() +
                                " could not be read: it was set aside as " + path.toUtf8() + ".broken-"),
             run.err.constData());
    QCOMPARE(run.err.count('\n'), 1);
    // A new history was begun after the broken one was moved away, and it holds this search alone.
    QCOMPARE(search({QStringLiteral("--history")}).out.count('\n'), 1);
}

// What was kept is outside text too: a title's C1 control (the 8-bit CSI) and DEL are escaped, as in a search's
// own line.
void TestCli::escapesWhatWasKept()
{
    QCOMPARE(search({QStringLiteral("--forget-history")}).exitCode, 0);
    {
        history::SearchHistory kept(m_config.filePath(QStringLiteral("data/quendrix/history.sqlite")));
        const QString title = QStringLiteral("店\u009b31m\u007f");
        // Stored through the library and not by a search, so the control characters are in the
        // database itself and the commands below have to escape them on the way out.
        QVERIFY(kept.keep({{QStringLiteral("鞋"), 4, 19, false, m_standinHost},
                           QDateTime::currentDateTime(),
                           1,
                           1,
                           {{title, QStringLiteral("http://a.test/1"), 3, QStringLiteral("C")}}}));
    }
    for (const QStringList& arguments : {QStringList{QStringLiteral("--from-history"), QStringLiteral("1")},
                                         QStringList{QStringLiteral("--history"), QStringLiteral("--json")}}) {
        const Run printed = search(arguments);
        QCOMPARE(printed.exitCode, 0);
        // U+009B is the two bytes c2 9b in UTF-8. Both are looked for together, because 9b alone
        // can be part of an ordinary character.
        QVERIFY2(!printed.out.contains("\xc2\x9b") && !printed.out.contains('\x7f'), printed.out.constData());
    }
    QVERIFY(search({QStringLiteral("--from-history"), QStringLiteral("1")}).out.contains("\\u009b31m\\u007f"));
    QCOMPARE(search({QStringLiteral("--forget-history")}).exitCode, 0);
}

void TestCli::keepsNoKeyTheServiceEchoed_data()
{
    QTest::addColumn<int>("pages");
    QTest::newRow("one page, read as the answer") << 1;
    QTest::newRow("two pages, read as they came") << 2;
}

// A service that echoes the request into a shop's title puts the key there: it is never kept, whether the history
// reads the answer or the shops the pages were read for.
void TestCli::keepsNoKeyTheServiceEchoed()
{
    QFETCH(int, pages);
    // An answer with one shop whose title holds the key in the middle of a request line. The
    // number goes into click_url, so the two pages hold different shops, and each page gives the
    // same total of 2.
    const auto reply = [](int shop) {
        const QByteArray found = R"({"taobaoke_shops_get_response":{"taobaoke_shops":{"taobaoke_shop":[)"
                                 R"({"shop_title":"GET /apitools/getResult.htm?app_key=)" +
                                 QByteArray(AppKey) + R"(&","click_url":"http://a.test/)" + QByteArray::number(shop) +
                                 R"("}]},"total_results":2}})";
        const QByteArray answer = "^|^" + found + "^|^";
        return ScriptedServer::Reply{"HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(answer.size()) +
                                     "\r\n\r\n" + answer};
    };
    // A reply for each page; the row with one page uses only the first.
    ScriptedServer server({reply(1), reply(2)});
    settings::AppSettings settings;
    settings.search.appKey = AppKey;
    settings.search.apiHost = QStringLiteral("127.0.0.1:%1").arg(server.port());
    cli::Options options;
    options.pages = pages;
    QTemporaryDir folder;
    // A history in a folder of its own, so the file holds nothing but this search and its bytes
    // can be checked as a whole.
    const QString path = folder.filePath(QStringLiteral("history.sqlite"));
    {
        history::SearchHistory kept(path);
        CapturedStream out;
        CapturedStream err;
        // The history is handed over as the last argument; the calls in the tests further up leave
        // it out.
        QCOMPARE(cli::RunSearches(options, settings, out.file(), err.file(), &kept), 0);
        const QList<history::SearchSummary> searches = kept.recent();
        // Two pages are still one search in the history, with one shop from each page.
        QCOMPARE(searches.size(), 1);
        const QList<history::KeptShop> shops = kept.load(searches.first().id)->shops;
        QCOMPARE(shops.size(), pages);
        // The key alone is replaced by [AppKey]; the text before it and the & after it stay.
        for (const history::KeptShop& shop : shops)
            QCOMPARE(shop.title, QStringLiteral("GET /apitools/getResult.htm?app_key=[AppKey]&"));
        QCOMPARE(searches.first().total, 2);
    }
    // SQLite may have written the newest changes to the -wal file and not yet to the database, so
    // both are looked through.
    for (const QString& suffix : {QString(), QStringLiteral("-wal")}) {
        QFile file(path + suffix);
        // Looks at the raw bytes, so the key would also be found in a place that no query returns.
        // A -wal file that does not exist counts as passed.
        QVERIFY(!file.open(QIODevice::ReadOnly) || !file.readAll().contains(AppKey));
    }
}

// This main makes a QCoreApplication, which is enough for processes and sockets, so the tests need
// no display.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
