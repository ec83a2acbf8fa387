/*
 * Runs the built quendrix-search as a child process and checks where the application key ends up:
 * in the desktop's secret store, in the settings file, or in neither. Each test puts a fresh
 * folder into m_config before it calls search(), which turns that folder and m_bus into the
 * child's environment. The outcome is read back from the exit code and output, from the settings
 * file, and from storedKey(), which asks the store without going through the program. initTestCase
 * skips the whole class unless a throwaway store answers, because the tests write and delete a
 * real entry.
 */
#include "ScriptedServer.h"
#include "ThrowawayStore.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// Already percent-encoded, and expected unchanged in the store, in the file and in the request;
// encoding it once more would turn each % into %25.
constexpr char Key[] = "%E5%AF%86%E9%92%A5";
constexpr char OldKey[] = "%E6%97%A7";
// The mode bits, without Qt's "user" bits (which repeat the owner's or another account's).
constexpr int OwnerGroupOther = 0x7077;

struct Run
{
    // Stays -1 in the default Run that search() returns when the child does not finish, so no
    // check for a real exit code can pass by accident.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The key as the desktop's own tool finds it; empty when the store holds none.
QByteArray storedKey()
{
    QProcess lookup;
    lookup.start(QStringLiteral("secret-tool"),
                 {QStringLiteral("lookup"), QStringLiteral("server"), QStringLiteral("org.quendrix.Quendrix"),
                  QStringLiteral("user"), QStringLiteral("AppKey")});
    // A lookup that did not start or did not end within 10 seconds gets a text of its own, since
    // an empty result already means that no key is stored. A comparison with an empty array then
    // fails instead of passing.
    return lookup.waitForFinished(10000) ? lookup.readAllStandardOutput() : QByteArray("(no answer)");
}

// The smallest result the program accepts: an empty JSON object between two ^|^ marks, 3 + 2 + 3 =
// 8 bytes, so the head says Content-Length: 8.
QByteArray answer()
{
    const QByteArray body = "^|^{}^|^";
    return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

} // namespace

// The application key kept by quendrix-search: in the desktop's secret store where one answers (the test runs
// inside tests/support/with-secret-store), else in the settings file, readable by its owner only.
class TestAppKey : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void keepsTheKey_data();
    void keepsTheKey();
    void refusesAnEmptyKey();
    void saysWhenTheKeyCannotBeStored_data();
    void saysWhenTheKeyCannotBeStored();
    void loadsOnlyAPluginNobodyElseCanChange_data();
    void loadsOnlyAPluginNobodyElseCanChange();

private:
    Run search(const QStringList& arguments, const QByteArray& input = {}, const QString& program = SEARCH_PROGRAM);

    // emplace() deletes the folder of the row before and makes a new one, so no row sees another's
    // settings file. It has to come before search(), which reads the path from here.
    std::optional<QTemporaryDir> m_config;
    // The value outlives a test, so a test whose outcome depends on the store sets it before its
    // first run.
    bool m_bus = true;
};

void TestAppKey::initTestCase()
{
    // It writes and forgets the key: never in the person's own store.
    if (!BesideAThrowawayStore())
        QSKIP("writes to the desktop's secret store, so runs only beside a throwaway one: inside "
              "tests/support/with-secret-store");
    // Being inside the throwaway environment does not prove that a store answers, so one real
    // lookup is made before the tests rely on it.
    if (storedKey() == "(no answer)")
        QSKIP("no secret store answers inside tests/support/with-secret-store here");
}

Run TestAppKey::search(const QStringList& arguments, const QByteArray& input, const QString& program)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config->path());
    // An address that no transport serves makes the connection fail. With the variable only
    // removed, a D-Bus client may still find the user's bus at its default place.
    if (!m_bus)
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.write(input);
    // Gives the child the end of its input after these bytes; without it, a program that reads on
    // would wait until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

void TestAppKey::keepsTheKey_data()
{
    // With a bus the key belongs in the store, without one in the file. fileBefore adds an old key
    // and a host, to see what is replaced and what stays.
    QTest::addColumn<bool>("bus");
    QTest::addColumn<bool>("fileBefore");
    QTest::newRow("secret store; the key in a file others can read moves in") << true << true;
    QTest::newRow("secret store; no settings file") << true << false;
    QTest::newRow("no session bus; the file keeps its other settings and closes to others") << false << true;
    QTest::newRow("no session bus; a new folder for the owner only") << false << false;
}

// Follows one key through its life: stored, shown by --settings, sent with a search, forgotten.
// The steps build on each other, as each works on what the one before left in the store or the
// file.
void TestAppKey::keepsTheKey()
{
    QFETCH(bool, bus);
    QFETCH(bool, fileBefore);
    m_bus = bus;
    m_config.emplace();
    const QString folder = m_config->filePath(QStringLiteral("quendrix"));
    const QString file = folder + QStringLiteral("/quendrix.conf");
    ScriptedServer server(QList<ScriptedServer::Reply>(2, {answer(), ScriptedServer::Reply::Then::Keep}));
    const QString host = QStringLiteral("127.0.0.1:%1").arg(server.port());
    if (fileBefore) {
        QVERIFY(QDir().mkpath(folder));
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue(QStringLiteral("AppKey"), QString::fromLatin1(OldKey));
        settings.setValue(QStringLiteral("ApiHost"), host);
        // The file has to be on disk before its permissions are changed and the child reads it,
        // while this object lives on to the end of the block.
        settings.sync();
        QVERIFY(
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        // A key in a file that others can read still works, and the user is told.
        const Run warned = search({QStringLiteral("--settings")});
        QVERIFY2(warned.err.contains("which other users can read"), warned.err.constData());
        QVERIFY(!(warned.out + warned.err).contains(OldKey));
    }

    // The line ends in CR LF, and the comparisons below expect Key alone, so both bytes must be
    // taken off before the key is stored.
    const Run stored = search({QStringLiteral("--set-key")}, QByteArray(Key) + "\r\n");
    QCOMPARE(stored.exitCode, 0);
    QVERIFY2(stored.err.contains(bus ? "kept in the desktop's secret store" : "readable by you only"),
             stored.err.constData());
    QCOMPARE(storedKey(), bus ? QByteArray(Key) : QByteArray());
    QSettings settings(file, QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("AppKey")).toByteArray(), bus ? QByteArray() : QByteArray(Key));
    if (fileBefore)
        QCOMPARE(settings.value(QStringLiteral("ApiHost")).toString(), host);
    // With a store and no earlier file there may be no settings file to check. A file that began
    // as 0644 has to end as 0600.
    if (QFile::exists(file))
        QCOMPARE(QFileInfo(file).permissions() & OwnerGroupOther, QFile::ReadOwner | QFile::WriteOwner);
    // Only in this row does the program have to make the folder itself, and it must come out as
    // 0700.
    if (!fileBefore && !bus)
        QCOMPARE(QFileInfo(folder).permissions() & OwnerGroupOther,
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const Run shown = search({QStringLiteral("--settings")});
    QVERIFY2(shown.out.contains(bus ? QByteArray("AppKey: set, read from the desktop's secret store\n")
                                    : "AppKey: set, read from " + file.toUtf8() + '\n'),
             shown.out.constData());
    QVERIFY(!(shown.out + shown.err + stored.err).contains(Key));

    const Run searched = search({QStringLiteral("--host"), host});
    QCOMPARE(searched.exitCode, 0);
    QVERIFY(searched.err.isEmpty());
    QVERIFY(server.requests().last().head.contains(QByteArray("&app_key=") + Key + '&'));

    // Both places are checked in every row, so a key left behind in the one not in use would show.
    const Run forgotten = search({QStringLiteral("--forget-key")});
    QCOMPARE(forgotten.exitCode, 0);
    QCOMPARE(storedKey(), QByteArray());
    QVERIFY(!QSettings(file, QSettings::IniFormat).contains(QStringLiteral("AppKey")));
    QVERIFY(search({QStringLiteral("--settings")}).out.contains("AppKey: not set\n"));
}

void TestAppKey::refusesAnEmptyKey()
{
    m_config.emplace();
    // A line with nothing on it and an input that ends at once must both count as an empty key.
    for (const QByteArray& input : {QByteArray("\n"), QByteArray()}) {
        const Run run = search({QStringLiteral("--set-key")}, input);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains("empty"), run.err.constData());
    }
    QCOMPARE(storedKey(), QByteArray());
}

void TestAppKey::saysWhenTheKeyCannotBeStored_data()
{
    QTest::addColumn<bool>("othersCanChange"); // else the folder cannot be made
    // %1 is the path the message names: the settings file where its folder cannot be made, the
    // changeable folder itself in the other row.
    QTest::addColumn<QString>("why");
    QTest::newRow("a settings folder that cannot be made") << false << QStringLiteral(", and %1 cannot be written");
    QTest::newRow("a folder other accounts can change") << true << QStringLiteral(", and other accounts can change %1");
}

void TestAppKey::saysWhenTheKeyCannotBeStored()
{
    QFETCH(bool, othersCanChange);
    QFETCH(QString, why);
    // No store, and a settings folder that cannot be made (its parent is a file, not even by root), or whose nearest
    // folder others may write to: whatever is written there, they could read or put elsewhere.
    m_bus = false;
    m_config.emplace();
    if (othersCanChange) {
        QVERIFY(QFile::setPermissions(m_config->path(), QFile::Permissions(0x7777)));
    } else {
        QFile blocker(m_config->filePath(QStringLiteral("quendrix")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
    }
    const Run run = search({QStringLiteral("--set-key")}, Key);
    // 4 tells a key that could not be stored from a refused one, which gives 2.
    QCOMPARE(run.exitCode, 4);
    QVERIFY2(run.err.startsWith("quendrix-search: the key could not be stored: no secret store answered"),
             run.err.constData());
    const QString file = m_config->filePath(QStringLiteral("quendrix/quendrix.conf"));
    QVERIFY2(run.err.contains(why.arg(othersCanChange ? m_config->path() : file).toUtf8() + '\n'), run.err.constData());
    QVERIFY(!QFileInfo::exists(file));
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY(!run.err.contains(Key));
}

void TestAppKey::loadsOnlyAPluginNobodyElseCanChange_data()
{
    QTest::addColumn<QString>("changed"); // the copy's folder or file that another account gets
    QTest::addColumn<bool>("othersWrite");
    QTest::addColumn<bool>("othersOwn");
    QTest::newRow("a copy as installed") << QString() << false << false;
    QTest::newRow("a folder others can write to") << QStringLiteral("..") << true << false;
    QTest::newRow("a plugin of another account") << QStringLiteral("plugin") << false << true;
    QTest::newRow("a plugin folder others can write to") << QStringLiteral("plugins") << true << false;
}

void TestAppKey::loadsOnlyAPluginNobodyElseCanChange()
{
    QFETCH(QString, changed);
    QFETCH(bool, othersWrite);
    QFETCH(bool, othersOwn);
    // A copy of the program and its plugin, laid out as installed.
    QTemporaryDir prefix;
    // The copy keeps the plugin's place relative to the program: if that is ../lib/x.so as built,
    // the copy goes to bin/../lib/x.so under prefix.
    const QDir built = QFileInfo(QStringLiteral(SEARCH_PROGRAM)).dir();
    const QString program = prefix.filePath(QStringLiteral("bin/quendrix-search"));
    const QString plugin =
        prefix.filePath(QStringLiteral("bin/") + built.relativeFilePath(QStringLiteral(PLUGIN_FILE)));
    QVERIFY(QDir().mkpath(QFileInfo(program).path()) && QDir().mkpath(QFileInfo(plugin).path()));
    QVERIFY(QFile::copy(QStringLiteral(SEARCH_PROGRAM), program) && QFile::copy(QStringLiteral(PLUGIN_FILE), plugin));
    // Turns the row's word into a path; ".." and the empty word both give the lib folder beside
    // bin. In the unchanged row both flags are false, so nothing is done to it.
    const QString target = changed == QLatin1String("plugin") ? plugin
                           : changed == QLatin1String("plugins")
                               ? QFileInfo(plugin).path()
                               : QDir::cleanPath(prefix.filePath(QStringLiteral("bin/../lib")));
    if (othersWrite)
        QVERIFY(QFile::setPermissions(target, QFileInfo(target).permissions() | QFile::WriteOther));
    // Giving a file to another account takes privilege on Linux, so this row needs a test run that
    // has it.
    if (othersOwn)
        QVERIFY(chown(QFile::encodeName(target).constData(), 65534, 65534) == 0);

    m_bus = true;
    m_config.emplace();
    const Run shown = search({QStringLiteral("--settings")}, {}, program);
    QCOMPARE(shown.exitCode, 0);
    // The message is expected to name the canonical path, with links resolved and without the
    // bin/.. of the copy's layout.
    const QByteArray refused =
        "secret store: none (the secret store's plugin is not loaded: other accounts can change " +
        QFile::encodeName(QFileInfo(target).canonicalFilePath()) + ")\n";
    QVERIFY2(shown.out.contains(changed.isEmpty() ? QByteArray("secret store: answers\n") : refused),
             shown.out.constData());
}

QTEST_GUILESS_MAIN(TestAppKey)
#include "tst_appkey.moc"
