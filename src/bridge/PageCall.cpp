#include "PageCall.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEnginePage>

namespace bridge {
namespace {

// The script calls a global function of the page with one JSON-encoded argument. Its answer is an explicit
// status: runJavaScript gives the same empty value for undefined and for an exception.
QString callScript(const QString& function, const QJsonValue& argument)
{
    const QByteArray arguments = QJsonDocument(QJsonArray{argument}).toJson(QJsonDocument::Compact);
    return QStringLiteral("(function (args) {"
                          " if (typeof %1 !== 'function') return 'missing';"
                          " try { %1(args[0]); return 'ok'; } catch (e) { return 'threw'; }"
                          "})(")
               .arg(function) +
           QString::fromUtf8(arguments) + u')';
}

} // namespace

void CallWriteBody(QWebEnginePage& page, const QByteArray& text, std::function<void(bool ok)> answered)
{
    page.runJavaScript(callScript(QStringLiteral("writebody"), QString::fromUtf8(text)), 0,
                       [answered = std::move(answered)](const QVariant& status) {
                           answered(status.toString() == QLatin1String("ok"));
                       });
}

void CallWriteStatus(QWebEnginePage& page, const QJsonObject& status)
{
    page.runJavaScript(callScript(QStringLiteral("writestatus"), status));
}

} // namespace bridge
