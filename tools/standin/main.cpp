#include "ShopFixture.h"
#include "StandinServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quendrix-standin"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A local stand-in for the Taobao Open Platform's API test tool."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (default: any free one)."), QStringLiteral("N"),
         QStringLiteral("0")},
        {QStringLiteral("shops"), QStringLiteral("How many shops the fixture holds (default 240)."),
         QStringLiteral("N"), QStringLiteral("240")},
        {QStringLiteral("close"), QStringLiteral("Close the connection after every answer.")},
        {QStringLiteral("stall-after"), QStringLiteral("Leave every request after the first N unanswered."),
         QStringLiteral("N"), QStringLiteral("-1")},
        {QStringLiteral("answer"), QStringLiteral("Answer every query with the bytes of FILE (for benchmarks)."),
         QStringLiteral("FILE")},
    });
    parser.process(app);

    bool portOk = false;
    bool shopsOk = false;
    const uint port = parser.value(QStringLiteral("port")).toUInt(&portOk);
    const int shops = parser.value(QStringLiteral("shops")).toInt(&shopsOk);
    bool stallOk = false;
    const int stallAfter = parser.value(QStringLiteral("stall-after")).toInt(&stallOk);
    if (!portOk || port > 65535 || !shopsOk || shops < 0 || !stallOk) {
        std::fprintf(stderr, "quendrix-standin: --port takes 0-65535, --shops and --stall-after a count\n");
        return 2;
    }

    StandinServer server(MakeShopFixture(shops), parser.isSet(QStringLiteral("close")), stallAfter);
    if (parser.isSet(QStringLiteral("answer"))) {
        QFile answer(parser.value(QStringLiteral("answer")));
        if (!answer.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "quendrix-standin: --answer: cannot read %s\n", qPrintable(answer.fileName()));
            return 2;
        }
        server.setFixedAnswer(answer.readAll());
    }
    if (!server.listen(quint16(port))) {
        std::fprintf(stderr, "quendrix-standin: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    std::printf("http://127.0.0.1:%u/\n", unsigned(server.port()));
    std::fflush(stdout);
    return app.exec();
}
