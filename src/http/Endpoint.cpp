#include "Endpoint.h"

#include <QRegularExpression>

namespace http {
namespace {

// Four decimal numbers 0-255, without leading zeros that some parsers would read as octal.
bool isDottedQuad(const QString& host)
{
    static const QRegularExpression octet(QStringLiteral(R"(\A(0|[1-9][0-9]{0,2})\z)"));
    const QStringList parts = host.split(u'.');
    return parts.size() == 4 && std::all_of(parts.begin(), parts.end(), [](const QString& part) {
               return octet.match(part).hasMatch() && part.toInt() <= 255;
           });
}

// ASCII labels of letters, digits and inner hyphens. A last label that starts with a digit is refused: resolvers
// read "127.1", "2130706433" or "0x7f.1" as addresses of their own making.
bool isHostName(const QString& host)
{
    static const QRegularExpression name(QStringLiteral(
        R"(\A([A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?\.)*[A-Za-z]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?\z)"));
    return host.size() <= 253 && name.match(host).hasMatch();
}

std::optional<quint16> parsePort(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral(R"(\A[0-9]{1,5}\z)"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    const int port = text.toInt();
    return port >= 1 && port <= 65535 ? std::optional(quint16(port)) : std::nullopt;
}

} // namespace

QByteArray Endpoint::hostHeader() const
{
    return port == 80 ? host : host + ':' + QByteArray::number(port);
}

std::optional<Endpoint> ParseEndpoint(const QString& text)
{
    // Taken as written or not at all: nothing is rewritten to make it fit.
    const auto colon = text.indexOf(u':');
    const QString host = colon < 0 ? text : text.left(colon);
    const std::optional<quint16> port = colon < 0 ? std::optional<quint16>(80) : parsePort(text.sliced(colon + 1));
    if (!port || !(isDottedQuad(host) || isHostName(host)))
        return std::nullopt;
    return Endpoint{host.toLatin1(), *port};
}

QString Printable(const QString& text)
{
    QString shown;
    for (const QChar c : text)
        shown += c.category() == QChar::Other_Control
                     ? QStringLiteral("\\x%1").arg(uint(c.unicode()), 2, 16, QChar(u'0'))
                     : QString(c);
    return shown;
}

} // namespace http
