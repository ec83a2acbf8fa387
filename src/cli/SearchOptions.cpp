/*
 * Turns the program's arguments into one checked Options value, or stops at the first fault with a
 * UsageFailure that names the option. ParseOptions declares the options to Qt's parser and answers
 * --help and --version at once. After that chosenAction settles what is to be done and which
 * options clash, and small readers each turn one option's text into a typed value. The readers
 * share nothing but the parser, which must have parsed the arguments before they are called. The
 * query texts, searches and history are not touched here: the caller acts on the returned Options.
 */
#include "SearchOptions.h"

#include "history/SearchHistory.h"
#include "search/SearchSettings.h"
#include "search/ShopPages.h"
#include "settings/SettingsFile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace cli {
namespace {

// `name` is both the option looked up and the word in the message, so --lowest and --highest share
// this reader. `fallback` comes back untouched when the option is absent; ParseOptions passes the
// default that Options already holds.
int levelOption(const QCommandLineParser& parser, const QString& name, int fallback)
{
    if (!parser.isSet(name))
        return fallback;
    const QString value = parser.value(name);
    if (const auto level = search::ParseCreditLevel(value.toUtf8()))
        return *level;
    // Both texts go into one arg() call, which fills the places in a single pass: a %1 inside the
    // user's value stays as typed.
    throw UsageFailure(QStringLiteral("--%1: unknown credit level \"%2\" (use 1heart ... 5goldencrown, or 0-19)")
                           .arg(name, value)
                           .toStdString());
}

// --max-time: a number of seconds, as curl takes it, from a millisecond on.
std::optional<std::chrono::milliseconds> maxTimeOption(const QCommandLineParser& parser)
{
    // No value means no limit was given, which is different from a limit of zero; zero is refused
    // below.
    if (!parser.isSet(QStringLiteral("max-time")))
        return std::nullopt;
    const QString value = parser.value(QStringLiteral("max-time"));
    bool ok = false;
    const double seconds = value.toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds <= 0 || seconds > 1e6)
        throw UsageFailure("--max-time: not a number of seconds: \"" + search::Printable(value).toStdString() + '"');
    // A positive value this small would be rounded to few or no milliseconds: 0.0004 s would
    // become 0 ms, a limit that no request could meet.
    if (seconds < 0.001)
        throw UsageFailure("--max-time: less than a millisecond: \"" + value.toStdString() + '"');
    // Rounded to the nearest millisecond, not cut off: 2.5 gives 2500.
    return std::chrono::milliseconds(std::llround(seconds * 1000));
}

// --pages N or --all: how many of the service's pages to read at the most.
int pagesOption(const QCommandLineParser& parser)
{
    const bool all = parser.isSet(QStringLiteral("all"));
    if (!parser.isSet(QStringLiteral("pages")))
        return all ? search::MaxPages : 1;
    // Reached only when --pages is given, so a set `all` here means both were.
    if (all)
        throw UsageFailure("--pages and --all cannot be used together");
    const QString value = parser.value(QStringLiteral("pages"));
    bool ok = false;
    const int pages = value.toInt(&ok);
    // toInt clears `ok` for text that is not a number and for one too large for an int, so both
    // end in the same message as 0 or a number over the limit.
    if (!ok || pages < 1 || pages > search::MaxPages)
        throw UsageFailure(QStringLiteral("--pages: not a number of pages from 1 to %1: \"%2\"")
                               .arg(search::MaxPages)
                               .arg(search::Printable(value))
                               .toStdString());
    return pages;
}

// One end of a range: a percent with up to two decimals (as hundredths of a percent), or a whole number.
std::optional<qint64> rangeEnd(const QString& text, bool percent)
{
    static const QRegularExpression percentForm(QStringLiteral("^[0-9]{1,3}(\\.[0-9]{1,2})?$"));
    // Twelve digits at the most fit a qint64 with room to spare, so toLongLong below cannot
    // overflow.
    static const QRegularExpression wholeForm(QStringLiteral("^[0-9]{1,12}$"));
    if (!(percent ? percentForm : wholeForm).match(text).hasMatch())
        return std::nullopt;
    // Hundredths as whole numbers compare exactly: 5.5 gives 550. llround is needed because the
    // product can fall just short of the whole number: 0.29 * 100 is 28.999999999999996 as a
    // double, and cutting it off would give 28.
    return percent ? std::llround(text.toDouble() * 100) : text.toLongLong();
}

// --commission MIN[-MAX] (percent), --promotions and --items MIN[-MAX] (whole numbers); a reversed range is
// turned round, as the credit range is.
search::FigureRange rangeOption(const QCommandLineParser& parser, const QString& name, bool percent)
{
    // A range with neither end set: the option asks for no limit.
    if (!parser.isSet(name))
        return {};
    const QString value = parser.value(name);
    // "5.5-20" splits into two ends and "7" into one. "-5" gives an empty first end and "5-" an
    // empty second one; an empty end matches neither form, so both are refused below, and so is
    // "1-2-3" with its three parts.
    const QStringList ends = value.split(u'-');
    std::optional<qint64> from = rangeEnd(ends.value(0), percent);
    std::optional<qint64> to = ends.size() == 2 ? rangeEnd(ends.at(1), percent) : std::nullopt;
    // An empty `to` has two meanings, told apart by the number of parts: with one part there is
    // simply no upper end, with two the second could not be read.
    if (!from || ends.size() > 2 || (ends.size() == 2 && !to))
        throw UsageFailure(
            QStringLiteral("--%1: not %2, or a range of them (MIN or MIN-MAX): \"%3\"")
                .arg(name,
                     percent ? QStringLiteral("a percent with up to two decimals") : QStringLiteral("a whole number"),
                     search::Printable(value))
                .toStdString());
    // Both ends are in hundredths here, so 10000 is 100 %. The form in rangeEnd lets through up to
    // 999.99, and 100.01 (10001) is stopped only here. A missing upper end counts as 0 and passes.
    if (percent && (*from > 10000 || to.value_or(0) > 10000))
        throw UsageFailure(
            QStringLiteral("--%1: over 100 %: \"%2\"").arg(name, search::Printable(value)).toStdString());
    // "20-5.5" comes in as 2000 and 550 and leaves as 550 to 2000. Without an upper end there is
    // nothing to turn round.
    if (to && *to < *from)
        std::swap(from, to);
    return {from, to};
}

// Reads --sort, and refuses --ascending without it, since a direction means nothing without a
// figure to order by.
search::FigureOrder orderOption(const QCommandLineParser& parser)
{
    if (!parser.isSet(QStringLiteral("sort"))) {
        if (parser.isSet(QStringLiteral("ascending")))
            throw UsageFailure("--ascending goes with --sort");
        return search::FigureOrder::None;
    }
    const QString value = parser.value(QStringLiteral("sort"));
    // A name that stands for None is refused too, so None returned from here means just that
    // --sort was not given.
    if (const auto order = search::FigureOrderNamed(value); order && *order != search::FigureOrder::None)
        return *order;
    throw UsageFailure("--sort: not commission, promotions or items: \"" + search::Printable(value).toStdString() +
                       '"');
}

// What the query asks of the service beyond the credit range; a range or an order asks for the figures too.
search::ShopQuery figuresOption(const QCommandLineParser& parser)
{
    // The keyword, the mall choice and the credit levels are not filled in here: queryFor in
    // Searches.cpp sets them on a copy of this query for each keyword.
    search::ShopQuery query;
    query.commission = rangeOption(parser, QStringLiteral("commission"), true);
    query.promotions = rangeOption(parser, QStringLiteral("promotions"), false);
    query.items = rangeOption(parser, QStringLiteral("items"), false);
    query.order = orderOption(parser);
    query.ascending = parser.isSet(QStringLiteral("ascending"));
    // Has to come after the ranges and the order are set: asksFigures is asked of this same query,
    // and asked earlier it would see none of them.
    query.details = parser.isSet(QStringLiteral("details")) || query.asksFigures();
    return query;
}

// One thing to do at a time: a key command, the settings or the query texts, or searches; a key command or the
// settings take no search options.
Action chosenAction(const QCommandLineParser& parser)
{
    // The order of this table, not that of the command line, decides which two names a clash is
    // reported with. --help and --version are absent because ParseOptions returns for them before
    // calling this.
    const std::pair<QString, Action> actions[] = {
        {QStringLiteral("set-key"), Action::SetKey},
        {QStringLiteral("forget-key"), Action::ForgetKey},
        {QStringLiteral("settings"), Action::ShowSettings},
        {QStringLiteral("print-query"), Action::PrintQueries},
        {QStringLiteral("history"), Action::PrintHistory},
        {QStringLiteral("from-history"), Action::FromHistory},
        {QStringLiteral("forget-history"), Action::ForgetHistory},
        {QStringLiteral("marks"), Action::PrintMarks},
    };
    // What the actions other than a search and --print-query refuse. An option that is added for
    // searches belongs here as well, or those actions would accept it without a word. Long names
    // are enough: the parser finds an option by any of its names, so -k counts as keyword. --json
    // has its own rule below.
    const QStringList searchOptions{
        QStringLiteral("keyword"),    QStringLiteral("mall"),       QStringLiteral("lowest"),
        QStringLiteral("highest"),    QStringLiteral("host"),       QStringLiteral("max-time"),
        QStringLiteral("verbose"),    QStringLiteral("pages"),      QStringLiteral("all"),
        QStringLiteral("new"),        QStringLiteral("no-history"), QStringLiteral("details"),
        QStringLiteral("commission"), QStringLiteral("promotions"), QStringLiteral("items"),
        QStringLiteral("sort"),       QStringLiteral("ascending")};
    QList<std::pair<QString, Action>> chosen;
    std::copy_if(std::begin(actions), std::end(actions), std::back_inserter(chosen),
                 [&](const auto& action) { return parser.isSet(action.first); });
    if (chosen.size() > 1)
        throw UsageFailure(QStringLiteral("--%1 and --%2 cannot be used together")
                               .arg(chosen.at(0).first, chosen.at(1).first)
                               .toStdString());
    // isEmpty is tested first because first() must not be called on an empty list. A plain search
    // with --json is refused here too.
    if (parser.isSet(QStringLiteral("json")) && (chosen.isEmpty() || (chosen.first().second != Action::PrintHistory &&
                                                                      chosen.first().second != Action::PrintMarks)))
        throw UsageFailure("--json goes with --history or --marks only");
    // Checked before the returns below, so that it holds for a search and for --print-query alike.
    if (parser.isSet(QStringLiteral("new")) && parser.isSet(QStringLiteral("no-history")))
        throw UsageFailure("--new cannot be used with --no-history: it compares with the history");
    if (chosen.isEmpty())
        return Action::Search;
    // Leaves before the loop below because the query texts are made from the same keyword, level,
    // page and figure options as a search.
    if (chosen.first().second == Action::PrintQueries) {
        if (parser.isSet(QStringLiteral("all")))
            throw UsageFailure("--print-query cannot be used with --all: how many pages there are is known only by "
                               "searching (use --pages N)");
        return Action::PrintQueries;
    }
    // The first clash in the list's order is the one reported: --settings with both --all and
    // --pages names --pages.
    for (const QString& name : searchOptions) {
        if (parser.isSet(name))
            throw UsageFailure(
                QStringLiteral("--%1 cannot be used with --%2").arg(chosen.first().first, name).toStdString());
    }
    return chosen.first().second;
}

// --from-history N: which of the searches kept, the newest first.
int fromHistoryOption(const QCommandLineParser& parser)
{
    // 0 stands for "not given"; it cannot be mistaken for a choice, since numbers start at 1.
    if (!parser.isSet(QStringLiteral("from-history")))
        return 0;
    const QString value = parser.value(QStringLiteral("from-history"));
    bool ok = false;
    const int number = value.toInt(&ok);
    // There is no upper limit here: how many searches are kept is not known while the arguments
    // are read.
    if (!ok || number < 1)
        throw UsageFailure("--from-history: not a number from 1 on: \"" + search::Printable(value).toStdString() + '"');
    return number;
}

// What --help tells after the options: the level names and where the settings are.
QString helpEpilogue()
{
    QString levels;
    // A line break goes before the first level of each kind, the very first included, and a space
    // before the others. That is why the text below has %1 right after the colon, and replacing
    // each break with a break and two spaces indents every row.
    for (std::size_t i = 0; i < search::CreditLevels.size(); ++i)
        levels += (i % search::SymbolsPerKind ? u' ' : u'\n') + QString::fromLatin1(search::CreditLevels[i]);
    return QStringLiteral(
               "\nLevels, lowest first (a name, or its index 0-19):%1\n\nSettings file (ApiHost; AppKey where no "
               "secret store answers):\n  %2\n\n"
               "Search history (unless --no-history, or History=false in the settings file):\n  %3\n\n"
               "Exit codes: 0 every search got a result, 3 a search failed, 2 a bad argument, 1 output "
               "not written, 4 the key not stored, 5 the history not read or written.\n")
        .arg(levels.replace(u'\n', QLatin1String("\n  ")), settings::UserSettingsFile(),
             history::SearchHistory::DefaultPath());
}

// The parser's help with the program named as people type it, not by the path it was started from.
QString helpText(const QCommandLineParser& parser, const QString& path)
{
    QString help = parser.helpText();
    // Only the first occurrence is replaced, and a help text without the path is left as it is.
    if (const auto at = help.indexOf(path); at >= 0)
        help.replace(at, path.size(), QCoreApplication::applicationName());
    return help + helpEpilogue();
}

// The long names declared here are the strings the readers above look up, so a renamed option must
// be changed in both places. An entry with a third text, such as LEVEL, takes a value; one without
// is a plain switch.
void addOptions(QCommandLineParser& parser)
{
    parser.setApplicationDescription(QStringLiteral("Searches Taobao shops by seller credit and prints the results."));
    parser.addHelpOption();
    // -v is --verbose here, so the version has its long name only.
    parser.addOption({QStringLiteral("version"), QStringLiteral("Print the version and exit.")});
    // Defaults and limits in these descriptions are plain text, not taken from the constants: a
    // change to DefaultLowestLevel, DefaultHighestLevel or MaxPages has to be made here by hand
    // too.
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
        {QStringLiteral("pages"),
         QStringLiteral("Read up to N of the service's pages of each search (1-100, default 1) and print their shops "
                        "as one answer."),
         QStringLiteral("N")},
        {QStringLiteral("all"), QStringLiteral("Read every page of each search (as --pages 100).")},
        {QStringLiteral("print-query"), QStringLiteral("Print each query text (each page's) instead of searching.")},
        {QStringLiteral("max-time"), QStringLiteral("End each request (one page of a search) after SECONDS in all."),
         QStringLiteral("SECONDS")},
        {{QStringLiteral("v"), QStringLiteral("verbose")},
         QStringLiteral("For each search (each page), print the status line, the answer's size and the time taken to "
                        "stderr.")},
        {QStringLiteral("settings"),
         QStringLiteral("Print the settings file in use, where the key is read from, and which settings are set.")},
        {QStringLiteral("set-key"),
         QStringLiteral("Read the application key from standard input and keep it in the desktop's secret store "
                        "(or, without one, in the settings file).")},
        {QStringLiteral("forget-key"),
         QStringLiteral("Remove the application key from the secret store and from the settings file.")},
        {QStringLiteral("details"),
         QStringLiteral("Ask for each shop's seller, commission rate, promotions and items too.")},
        {QStringLiteral("commission"),
         QStringLiteral("Only shops whose commission rate is at least MIN percent (and at most MAX), e.g. 5.5-20."),
         QStringLiteral("MIN[-MAX]")},
        {QStringLiteral("promotions"), QStringLiteral("Only shops promoted at least MIN times (and at most MAX)."),
         QStringLiteral("MIN[-MAX]")},
        {QStringLiteral("items"), QStringLiteral("Only shops with at least MIN items (and at most MAX)."),
         QStringLiteral("MIN[-MAX]")},
        {QStringLiteral("sort"),
         QStringLiteral("Have the service order its list, across every page, by commission, promotions or items "
                        "(highest first)."),
         QStringLiteral("FIGURE")},
        {QStringLiteral("ascending"), QStringLiteral("With --sort: lowest first.")},
        {QStringLiteral("new"),
         QStringLiteral("Print only the shops that the last kept search with the same inputs did not list.")},
        {QStringLiteral("no-history"), QStringLiteral("Neither keep the searches nor read the history.")},
        {QStringLiteral("history"), QStringLiteral("Print the searches kept, the newest first, one a line.")},
        {QStringLiteral("json"), QStringLiteral("With --history or --marks: one JSON object a line.")},
        {QStringLiteral("from-history"),
         QStringLiteral("Print the shops of the Nth newest search kept (1 the newest), without a request."),
         QStringLiteral("N")},
        {QStringLiteral("forget-history"), QStringLiteral("Remove every search kept.")},
        {QStringLiteral("marks"),
         QStringLiteral("Print the shops marked or noted in the window, the newest first, one a line.")},
    });
}

} // namespace

// The order of the steps decides which message wins when several things are wrong: unknown options
// first, then stray arguments, then clashes, then bad values.
Options ParseOptions(const QStringList& arguments)
{
    QCommandLineParser parser;
    addOptions(parser);
    // parse() only reports a failure, where process() would print the message and end the program
    // itself; this way the caller chooses the output and the exit code.
    if (!parser.parse(arguments))
        throw UsageFailure(parser.errorText().toStdString());
    Options options;
    // Comes before the other checks, so --help still answers beside a stray argument or clashing
    // options. An option the parser does not know has already failed above.
    if (parser.isSet(QStringLiteral("help"))) {
        options.action = Action::PrintHelp;
        options.text = helpText(parser, arguments.value(0));
        return options;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        options.action = Action::PrintVersion;
        options.text = QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion() + u'\n';
        return options;
    }
    if (!parser.positionalArguments().isEmpty())
        throw UsageFailure("unexpected argument \"" + parser.positionalArguments().first().toStdString() + '"');
    // Settled before the values are read, so "--settings --pages x" is told of the clash and not
    // of the bad number.
    options.action = chosenAction(parser);
    // Without --keyword the list keeps its single empty entry, so the loops over keywords still
    // run once. With it, the entries follow the command line's order, one search for each.
    if (parser.isSet(QStringLiteral("keyword")))
        options.keywords = parser.values(QStringLiteral("keyword"));
    options.mallOnly = parser.isSet(QStringLiteral("mall"));
    options.lowest = levelOption(parser, QStringLiteral("lowest"), options.lowest);
    options.highest = levelOption(parser, QStringLiteral("highest"), options.highest);
    options.host = search::HostSetting(parser.value(QStringLiteral("host")));
    // An empty host in Options means "use the setting", so a --host that comes to nothing has to
    // be refused, or it would quietly be ignored.
    if (parser.isSet(QStringLiteral("host")) && options.host.isEmpty())
        throw UsageFailure("--host: an empty HOST");
    options.maxTime = maxTimeOption(parser);
    options.pages = pagesOption(parser);
    options.verbose = parser.isSet(QStringLiteral("verbose"));
    options.keepHistory = !parser.isSet(QStringLiteral("no-history"));
    options.onlyNew = parser.isSet(QStringLiteral("new"));
    options.json = parser.isSet(QStringLiteral("json"));
    options.fromHistory = fromHistoryOption(parser);
    options.figures = figuresOption(parser);
    // Has to follow both levelOption calls, when both ends are known. A single option can reverse
    // them as well: --highest 1heart lies below the default lowest level, 5heart.
    search::OrderCreditRange(options.lowest, options.highest);
    return options;
}

} // namespace cli
