#include "KeyCommands.h"
#include "OutputLine.h"
#include "ProgramHelp.h"
#include "QuendrixVersion.h"
#include "search/CreditLevels.h"
#include "search/QueryText.h"
#include "search/ShopSearch.h"
#include "settings/AppSettings.h"
#include "settings/KeyMemory.h"
#include "settings/SettingsFile.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <stdexcept>

namespace {

constexpr int OutputError = 1;
constexpr int UsageError = 2;
constexpr int SearchFailed = 3;

struct Options
{
    QStringList keywords;
    bool mallOnly = false;
    int lowest = search::DefaultLowestLevel;
    int highest = search::DefaultHighestLevel;
    QString host;
    bool printQuery = false;
    bool verbose = false;
    bool showSettings = false;
    bool setKey = false;
    bool forgetKey = false;
    std::optional<std::chrono::milliseconds> maxTime; // for each search in all
};

struct UsageFailure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

int levelOption(const QCommandLineParser& parser, const QString& name, int fallback)
{
    if (!parser.isSet(name))
        return fallback;
    const QString value = parser.value(name);
    if (const auto level = search::ParseCreditLevel(value.toUtf8()))
        return *level;
    throw UsageFailure(QStringLiteral("--%1: unknown credit level \"%2\" (use 1heart ... 5goldencrown, or 0-19)")
                           .arg(name, value)
                           .toStdString());
}

// --max-time: a number of seconds, as curl takes it, from a millisecond on.
std::optional<std::chrono::milliseconds> maxTimeOption(const QCommandLineParser& parser)
{
    if (!parser.isSet(QStringLiteral("max-time")))
        return std::nullopt;
    const QString value = parser.value(QStringLiteral("max-time"));
    bool ok = false;
    const double seconds = value.toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds <= 0 || seconds > 1e6)
        throw UsageFailure("--max-time: not a number of seconds: \"" + search::Printable(value).toStdString() + '"');
    if (seconds < 0.001)
        throw UsageFailure("--max-time: less than a millisecond: \"" + value.toStdString() + '"');
    return std::chrono::milliseconds(std::llround(seconds * 1000));
}

// Exits after --help or --version: 0, or 1 when the text could not be written.
[[noreturn]] void exitAfterPrinting()
{
    std::exit(std::fflush(stdout) == 0 ? 0 : OutputError);
}

// One thing to do at a time: a key command, the settings or the query texts, or searches; a key command or the
// settings take no search options.
void refuseConflicts(const QCommandLineParser& parser)
{
    const QStringList actions{QStringLiteral("set-key"), QStringLiteral("forget-key"), QStringLiteral("settings"),
                              QStringLiteral("print-query")};
    const QStringList searchOptions{QStringLiteral("keyword"), QStringLiteral("mall"), QStringLiteral("lowest"),
                                    QStringLiteral("highest"), QStringLiteral("host"), QStringLiteral("max-time"),
                                    QStringLiteral("verbose")};
    QStringList chosen;
    std::copy_if(actions.begin(), actions.end(), std::back_inserter(chosen),
                 [&](const QString& name) { return parser.isSet(name); });
    if (chosen.size() > 1)
        throw UsageFailure(
            QStringLiteral("--%1 and --%2 cannot be used together").arg(chosen.at(0), chosen.at(1)).toStdString());
    if (chosen.isEmpty() || chosen.first() == QStringLiteral("print-query"))
        return;
    for (const QString& name : searchOptions) {
        if (parser.isSet(name))
            throw UsageFailure(QStringLiteral("--%1 cannot be used with --%2").arg(chosen.first(), name).toStdString());
    }
}

// What --help tells after the options: the level names and where the settings are.
QString helpEpilogue()
{
    QString levels;
    for (std::size_t i = 0; i < search::CreditLevels.size(); ++i)
        levels += (i % search::SymbolsPerKind ? u' ' : u'\n') + QString::fromLatin1(search::CreditLevels[i]);
    return QStringLiteral(
               "\nLevels, lowest first (a name, or its index 0-19):%1\n\nSettings file (ApiHost; AppKey where no "
               "secret store answers):\n  %2\n\n"
               "Exit codes: 0 every search got a result, 3 a search failed, 2 a bad argument, 1 output "
               "not written, 4 the key not stored.\n")
        .arg(levels.replace(u'\n', QLatin1String("\n  ")), settings::UserSettingsFile());
}

Options parseOptions(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Searches Taobao shops by seller credit and prints the results."));
    const QCommandLineOption help = parser.addHelpOption();
    // -v is --verbose here, so the version has its long name only.
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Print the version and exit."));
    parser.addOption(version);
    parser.addOptions({
        {{QStringLiteral("k"), QStringLiteral("keyword")},
         QStringLiteral("One search for TEXT (repeatable)."),
         QStringLiteral("TEXT")},
        {{QStringLiteral("m"), QStringLiteral("mall")}, QStringLiteral("Taobao Mall sellers only.")},
        {QStringLiteral("lowest"), QStringLiteral("Lowest credit level (default 5heart)."), QStringLiteral("LEVEL")},
        {QStringLiteral("highest"), QStringLiteral("Highest credit level (default 5goldencrown)."),
         QStringLiteral("LEVEL")},
        {QStringLiteral("host"), QStringLiteral("The API test tool's HOST[:PORT] instead of the setting."),
         QStringLiteral("HOST")},
        {QStringLiteral("print-query"), QStringLiteral("Print each query text instead of searching.")},
        {QStringLiteral("max-time"), QStringLiteral("End each search after SECONDS in all."),
         QStringLiteral("SECONDS")},
        {{QStringLiteral("v"), QStringLiteral("verbose")},
         QStringLiteral("For each search, print the status line, the answer's size and the time taken to stderr.")},
        {QStringLiteral("settings"),
         QStringLiteral("Print the settings file in use, where the key is read from, and which settings are set.")},
        {QStringLiteral("set-key"),
         QStringLiteral("Read the application key from standard input and keep it in the desktop's secret store "
                        "(or, without one, in the settings file).")},
        {QStringLiteral("forget-key"),
         QStringLiteral("Remove the application key from the secret store and from the settings file.")},
    });
    if (!parser.parse(arguments))
        throw UsageFailure(parser.errorText().toStdString());
    if (parser.isSet(help)) {
        PrintHelp(parser, helpEpilogue());
        exitAfterPrinting();
    }
    if (parser.isSet(version)) {
        std::fputs(
            qPrintable(QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion() + u'\n'),
            stdout);
        exitAfterPrinting();
    }
    if (!parser.positionalArguments().isEmpty())
        throw UsageFailure("unexpected argument \"" + parser.positionalArguments().first().toStdString() + '"');
    refuseConflicts(parser);

    Options options;
    options.keywords = parser.values(QStringLiteral("keyword"));
    if (options.keywords.isEmpty())
        options.keywords.append(QString());
    options.mallOnly = parser.isSet(QStringLiteral("mall"));
    options.lowest = levelOption(parser, QStringLiteral("lowest"), options.lowest);
    options.highest = levelOption(parser, QStringLiteral("highest"), options.highest);
    options.host = parser.value(QStringLiteral("host"));
    if (parser.isSet(QStringLiteral("host")) && options.host.isEmpty())
        throw UsageFailure("--host: an empty HOST");
    options.maxTime = maxTimeOption(parser);
    options.printQuery = parser.isSet(QStringLiteral("print-query"));
    options.verbose = parser.isSet(QStringLiteral("verbose"));
    options.showSettings = parser.isSet(QStringLiteral("settings"));
    options.setKey = parser.isSet(QStringLiteral("set-key"));
    options.forgetKey = parser.isSet(QStringLiteral("forget-key"));
    search::OrderCreditRange(options.lowest, options.highest);
    return options;
}

// Line i is search i, whatever the text holds.
void printLine(QByteArray text)
{
    cli::KeepOnOneLine(text);
    std::fwrite(text.constData(), 1, std::size_t(text.size()), stdout);
    std::fputc('\n', stdout);
}

// One line on stderr about search `number` (from 1) for `keyword`.
void tell(int number, const QString& keyword, const QString& what)
{
    const QString line = QStringLiteral("quendrix-search: search %1 (\"%2\"): %3\n").arg(number).arg(keyword, what);
    std::fputs(line.toLocal8Bit().constData(), stderr);
}

// What the server sent, with its control characters escaped: no escape sequence of its reaches the terminal.
QString summary(const search::SearchOutcome& outcome)
{
    const QString status = outcome.statusLine.isEmpty() ? QStringLiteral("no status line")
                                                        : search::Printable(QString::fromLatin1(outcome.statusLine));
    return QStringLiteral("%1, %2 bytes, %3 ms").arg(status).arg(outcome.answerSize).arg(outcome.took.count());
}

// The key itself is never printed: only whether it is set, and where.
void tellAboutTheKey(search::KeyTrouble trouble, const settings::AppSettings& settings)
{
    const QString line =
        trouble == search::KeyTrouble::NotSet
            ? QStringLiteral("quendrix-search: no application key is set: store one with --set-key\n")
            : QStringLiteral("quendrix-search: the tool turned away the application key read from %1\n")
                  .arg(KeyPlaceWords(settings));
    std::fputs(line.toLocal8Bit().constData(), stderr);
}

// The file, where the key is read from, and which settings are set; the key only as set or not, never its value.
void printSettings(const settings::AppSettings& settings)
{
    QString host = settings.search.apiHost.isEmpty()
                       ? QStringLiteral("not set (the built-in host %1)").arg(QLatin1String(search::BuiltInToolHost))
                       : settings.search.apiHost;
    if (!settings.search.apiHostChangeable.isEmpty())
        host +=
            QStringLiteral(" (not sent the key: other accounts can change %1)").arg(settings.search.apiHostChangeable);
    const QString store =
        settings.storeAnswers ? QStringLiteral("answers") : QStringLiteral("none (%1)").arg(settings.storeTrouble);
    const QString key = settings.keyPlace == settings::KeyPlace::Nowhere
                            ? QStringLiteral("not set")
                            : QStringLiteral("set, read from %1").arg(KeyPlaceWords(settings));
    const QString text = QStringLiteral("settings file: %1\nsecret store: %2\nAppKey: %3\nApiHost: %4\n")
                             .arg(settings::UserSettingsFile(), store, key, host);
    std::fputs(qPrintable(text), stdout);
}

int runSearches(const Options& options, const settings::AppSettings& settings)
{
    search::ShopSearch shops(settings.search);
    bool failed = false;
    search::KeyTrouble keyTrouble = search::KeyTrouble::None;
    for (int i = 0; i < options.keywords.size(); ++i) {
        const QString& keyword = options.keywords.at(i);
        const search::SearchOutcome outcome =
            shops.run({keyword, options.mallOnly, options.lowest, options.highest}, {}, options.maxTime);
        printLine(outcome.text);
        if (options.verbose)
            tell(i + 1, keyword, summary(outcome));
        if (outcome.failure)
            tell(i + 1, keyword, search::DescribeFailure(*outcome.failure));
        failed = failed || outcome.failure;
        keyTrouble = std::max(keyTrouble, outcome.keyTrouble);
    }
    if (keyTrouble != search::KeyTrouble::None)
        tellAboutTheKey(keyTrouble, settings);
    return failed ? SearchFailed : 0;
}

} // namespace

int main(int argc, char* argv[])
{
    // The key is read into this process's memory, so no core dump of it may hold the key.
    settings::KeepOutOfCoreDumps();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quendrix-search"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUENDRIX_VERSION));

    Options options;
    settings::AppSettings settings;
    try {
        options = parseOptions(QCoreApplication::arguments());
        settings = settings::LoadSettings();
        if (options.setKey)
            return SetKeyFromInput(settings);
        if (options.forgetKey)
            return ForgetKeyEverywhere(settings);
        if (!options.host.isEmpty()) {
            settings.search.apiHost = options.host;
            settings.search.apiHostChangeable.clear();
        }
        if (!settings.search.hostIsValid())
            throw UsageFailure("not a HOST[:PORT]: \"" + search::Printable(settings.search.apiHost).toStdString() +
                               '"');
        if (settings.keyIsList)
            throw UsageFailure("AppKey in " + settings.keyFile.toStdString() +
                               " holds a comma outside double quotes: write it as AppKey=\"...\", or store it "
                               "with --set-key");
    } catch (const UsageFailure& failure) {
        std::fprintf(stderr, "quendrix-search: %s\n", failure.what());
        return UsageError;
    }

    int exitCode = 0;
    if (options.printQuery) {
        for (const QString& keyword : options.keywords)
            printLine(search::ComposeQueryText({keyword, options.mallOnly, options.lowest, options.highest}));
    } else if (options.showSettings) {
        WarnAboutAnOpenKeyFile(settings);
        printSettings(settings);
    } else {
        WarnAboutAnOpenKeyFile(settings);
        exitCode = runSearches(options, settings);
    }
    return std::fflush(stdout) == 0 ? exitCode : OutputError;
}
