#include "PageCall.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>

#include <memory>

namespace bridge {
namespace {

// The page's answer is an explicit status: runJavaScript gives the same empty value for undefined and for
// an exception.
QString writeBodyScript(const QByteArray& text)
{
    const QByteArray arguments = QJsonDocument(QJsonArray{QString::fromUtf8(text)}).toJson(QJsonDocument::Compact);
    return QStringLiteral("(function (args) {"
                          " if (typeof writebody !== 'function') return 'missing';"
                          " try { writebody(args[0]); return 'ok'; } catch (e) { return 'threw'; }"
                          "})(") +
           QString::fromUtf8(arguments) + u')';
}

struct Outcome
{
    bool answered = false;
    bool processDied = false;
    QString status;
};

} // namespace

void CallWriteBody(QWebEnginePage& page, const QByteArray& text, std::chrono::milliseconds timeout)
{
    QEventLoop loop;
    auto outcome = std::make_shared<Outcome>();
    QPointer<QEventLoop> waiting(&loop);
    const auto died = QObject::connect(&page, &QWebEnginePage::renderProcessTerminated, &loop, [&] {
        outcome->processDied = true;
        loop.quit();
    });
    page.runJavaScript(writeBodyScript(text), 0, [outcome, waiting](const QVariant& result) {
        outcome->answered = true;
        outcome->status = result.toString();
        if (waiting)
            waiting->quit();
    });
    if (!outcome->answered) {
        QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    QObject::disconnect(died);

    if (outcome->processDied)
        throw PageCallFailure("The results page's process ended.");
    if (!outcome->answered)
        throw PageCallFailure("The results page did not answer.");
    if (outcome->status != QLatin1String("ok"))
        throw PageCallFailure("The results page could not take the results: " + outcome->status.toStdString());
}

} // namespace bridge
