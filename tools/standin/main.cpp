/*
 * Starts the local server from the command line: the options are read and checked, the fixture is
 * made, the server is set up and listens, and the event loop then serves requests until the
 * process ends. Everything that can be refused is refused before the server exists, with exit code
 * 2; a port that cannot be listened on gives 1. The first line on standard output is the address,
 * which a script can read to learn the port.
 */
#include "QuendrixVersion.h"
#include "ShopFixture.h"
#include "StandinServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <optional>

namespace {

constexpr int UsageError = 2;

// parseOptions() assigns port, shops and pageSize from the parser's own default strings, so a new
// default for them has to be set there; changing it here alone has no effect.
struct Options
{
    quint16 port = 0;
    int shops = 240;
    bool close = false;
    // Negative means never; 0 leaves even the first request unanswered.
    int stallAfter = -1;
    int pageSize = 40;
    // Pages count from 1, so 0 names none; the same holds for limitPage.
    int failPage = 0;
    int limitPage = 0;
    bool oddFigures = false;
    std::optional<QByteArray> answer;
};

// A bad argument: one line on stderr, and the usage error's exit code.
[[noreturn]] void refuse(const QString& message)
{
    std::fprintf(stderr, "quendrix-standin: %s\n", qPrintable(message));
    std::exit(UsageError);
}

// Reads an option as a whole number, or ends the program through refuse(). An option that was not
// given yields its default text, and one without a default yields empty text, which is refused
// too.
int count(const QCommandLineParser& parser, const QString& name, int lowest)
{
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    // A number too large for an int also fails the conversion. The user's text is filled in last,
    // so a %1 inside it is not taken for a placeholder.
    if (!ok || value < lowest)
        refuse(QStringLiteral("--%1 takes a whole number from %2 on, not \"%3\"")
                   .arg(name)
                   .arg(lowest)
                   .arg(parser.value(name)));
    return value;
}

Options parseOptions()
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A local stand-in for the Taobao Open Platform's API test tool."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addOptions({
        {QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (default: any free one)."), QStringLiteral("N"),
         QStringLiteral("0")},
        {QStringLiteral("shops"), QStringLiteral("How many shops the fixture holds (default 240)."),
         QStringLiteral("N"), QStringLiteral("240")},
        {QStringLiteral("page-size"),
         QStringLiteral("How many shops a page lists (default 40, as the service; as many as --shops for one page)."),
         QStringLiteral("N"), QStringLiteral("40")},
        {QStringLiteral("fail-page"), QStringLiteral("Answer page N of every search with HTTP 503."),
         QStringLiteral("N")},
        {QStringLiteral("limit-page"),
         QStringLiteral("Answer page N of every search with the service's error 7, App Call Limited."),
         QStringLiteral("N")},
        {QStringLiteral("close"), QStringLiteral("Close the connection after every answer.")},
        {QStringLiteral("odd-figures"),
         QStringLiteral("Answer every fifth shop's figures in a form that makes no sense (for tests).")},
        {QStringLiteral("stall-after"), QStringLiteral("Leave every request after the first N unanswered."),
         QStringLiteral("N"), QStringLiteral("-1")},
        {QStringLiteral("answer"), QStringLiteral("Answer every query with the bytes of FILE (for benchmarks)."),
         QStringLiteral("FILE")},
    });
    // parse() only reports, where process() would print the error and exit with its own code; that
    // is why help and version are handled by hand below. An unknown option is refused even next to
    // --help.
    if (!parser.parse(QCoreApplication::arguments()))
        refuse(parser.errorText());
    if (parser.isSet(help)) {
        // Named as people type it, not by the path it was started from.
        const QString help =
            parser.helpText().replace(QCoreApplication::arguments().constFirst(), QCoreApplication::applicationName());
        std::fputs(qPrintable(help + QStringLiteral("\nIt prints the address it listens on, then one line per request: "
                                                    "the query without the key, and the answer's status or "
                                                    "\"stalled\".\n")),
                   stdout);
        std::exit(0);
    }
    // showVersion() prints the name and version and ends the process, so nothing below runs.
    if (parser.isSet(version))
        parser.showVersion();
    if (!parser.positionalArguments().isEmpty())
        refuse(QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().constFirst()));

    Options options;
    // Checked as an int before it is narrowed: 70000 would otherwise wrap to port 4464.
    const int port = count(parser, QStringLiteral("port"), 0);
    if (port > 65535)
        refuse(QStringLiteral("--port takes 0-65535, not %1").arg(port));
    options.port = quint16(port);
    options.shops = count(parser, QStringLiteral("shops"), 0);
    options.pageSize = count(parser, QStringLiteral("page-size"), 1);
    // Asked for only when set: there is no default text, and count() would refuse the empty value.
    options.failPage = parser.isSet(QStringLiteral("fail-page")) ? count(parser, QStringLiteral("fail-page"), 1) : 0;
    options.limitPage = parser.isSet(QStringLiteral("limit-page")) ? count(parser, QStringLiteral("limit-page"), 1) : 0;
    options.close = parser.isSet(QStringLiteral("close"));
    options.oddFigures = parser.isSet(QStringLiteral("odd-figures"));
    // The default text of -1 is below the lowest value allowed here, so count() must not see it
    // unless the option was given.
    options.stallAfter =
        parser.isSet(QStringLiteral("stall-after")) ? count(parser, QStringLiteral("stall-after"), 0) : -1;
    if (parser.isSet(QStringLiteral("answer"))) {
        QFile answer(parser.value(QStringLiteral("answer")));
        if (!answer.open(QIODevice::ReadOnly))
            refuse(QStringLiteral("--answer: cannot read %1: %2").arg(answer.fileName(), answer.errorString()));
        // Read whole at the start, so later changes to the file are not seen.
        options.answer = answer.readAll();
    }
    return options;
}

} // namespace

int main(int argc, char* argv[])
{
    // Must come before parseOptions(), which takes the arguments, and the name for the help text,
    // from the application object.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quendrix-standin"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUENDRIX_VERSION));
    const Options options = parseOptions();

    StandinServer server(MakeShopFixture(options.shops, options.oddFigures), options.close, options.stallAfter);
    // Set before the first request, since answers already kept by the server would not follow a
    // new page size.
    server.setPaging(options.pageSize, options.failPage, options.limitPage);
    // The failing and the limited page still come first: the server looks at the page number
    // before it uses this body.
    if (options.answer)
        server.setFixedAnswer(*options.answer);
    if (!server.listen(options.port)) {
        std::fprintf(stderr, "quendrix-standin: cannot listen on 127.0.0.1:%u: %s\n", unsigned(options.port),
                     qPrintable(server.errorString()));
        return 1;
    }
    // Printed after listening, because port 0 becomes a real port only then. The flush matters
    // when the output is a pipe, where the line would otherwise sit in the buffer while the event
    // loop runs.
    std::printf("http://127.0.0.1:%u/\n", unsigned(server.port()));
    std::fflush(stdout);
    return app.exec();
}
