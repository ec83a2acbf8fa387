#include "Endpoint.h"

#include <QStringTokenizer>

#include <algorithm>

namespace http {
namespace {

// Plain character tests rather than regular expressions: compiling those cost a short search half a millisecond.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// One to `most` ASCII digits.
bool isNumber(QStringView text, qsizetype most)
{
    return !text.isEmpty() && text.size() <= most && std::all_of(text.begin(), text.end(), isDigit);
}

// Four decimal numbers 0-255, without leading zeros that some parsers would read as octal.
bool isDottedQuad(QStringView host)
{
    int octets = 0;
    for (const QStringView part : QStringTokenizer(host, u'.')) {
        const bool leadingZero = part.size() > 1 && part.front() == u'0';
        if (++octets > 4 || !isNumber(part, 3) || leadingZero || part.toInt() > 255)
            return false;
    }
    return octets == 4;
}

// 1-63 letters, digits and hyphens, neither first nor last a hyphen.
bool isLabel(QStringView label)
{
    return !label.isEmpty() && label.size() <= 63 && label.front() != u'-' && label.back() != u'-' &&
           std::all_of(label.begin(), label.end(), [](QChar c) { return isLetter(c) || isDigit(c) || c == u'-'; });
}

// ASCII labels of letters, digits and inner hyphens. A last label that starts with a digit is refused: resolvers
// read "127.1", "2130706433" or "0x7f.1" as addresses of their own making.
bool isHostName(QStringView host)
{
    if (host.size() > 253)
        return false;
    QStringView last;
    for (const QStringView label : QStringTokenizer(host, u'.')) {
        if (!isLabel(label))
            return false;
        last = label;
    }
    return isLetter(last.front());
}

std::optional<quint16> parsePort(QStringView text)
{
    if (!isNumber(text, 5))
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

} // namespace http
