#include "search/CreditLevels.h"
#include "search/HttpClient.h"
#include "search/PublisherIds.h"
#include "search/QueryShops.h"
#include "search/QueryText.h"
#include "search/SearchSettings.h"
#include "search/ToolAddress.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <optional>
#include <stdexcept>

namespace {

constexpr int UsageError = 2;

struct Options
{
    QStringList keywords;
    bool mallOnly = false;
    int lowest = search::DefaultLowestLevel;
    int highest = search::DefaultHighestLevel;
    QString host;
    bool printQuery = false;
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

Options parseOptions(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Searches Taobao shops by seller credit and prints the results."));
    parser.addHelpOption();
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
    });
    if (!parser.parse(arguments))
        throw UsageFailure(parser.errorText().toStdString());
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (!parser.positionalArguments().isEmpty())
        throw UsageFailure("unexpected argument \"" + parser.positionalArguments().first().toStdString() + '"');

    Options options;
    options.keywords = parser.values(QStringLiteral("keyword"));
    if (options.keywords.isEmpty())
        options.keywords.append(QString());
    options.mallOnly = parser.isSet(QStringLiteral("mall"));
    options.lowest = levelOption(parser, QStringLiteral("lowest"), options.lowest);
    options.highest = levelOption(parser, QStringLiteral("highest"), options.highest);
    options.host = parser.value(QStringLiteral("host"));
    options.printQuery = parser.isSet(QStringLiteral("print-query"));
    search::OrderCreditRange(options.lowest, options.highest);
    return options;
}

void printLine(const QByteArray& text)
{
    std::fwrite(text.constData(), 1, std::size_t(text.size()), stdout);
    std::fputc('\n', stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quendrix-search"));

    Options options;
    search::SearchSettings settings = search::SearchSettings::load();
    std::optional<search::Endpoint> endpoint;
    try {
        options = parseOptions(QCoreApplication::arguments());
        if (!options.host.isEmpty())
            settings.apiHost = options.host;
        endpoint = settings.endpoint();
        if (!endpoint)
            throw UsageFailure("not a HOST[:PORT]: \"" + settings.apiHost.toStdString() + '"');
    } catch (const UsageFailure& failure) {
        std::fprintf(stderr, "quendrix-search: %s\n", failure.what());
        return UsageError;
    }

    const search::ToolAddress tool(*endpoint, settings.appKey);
    search::HttpClient client;
    for (const QString& keyword : options.keywords) {
        const QByteArray queryText =
            search::ComposeQueryText({keyword, options.mallOnly, options.lowest, options.highest});
        if (options.printQuery)
            printLine(queryText);
        else
            printLine(search::RewritePublisherId(search::QueryShops(client, tool, queryText)));
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
