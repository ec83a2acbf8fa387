/*
 * Resolves the host setting to an endpoint, the built-in host on port 80 when it is empty, and
 * tidies text for input and display.
 */
#include "SearchSettings.h"

#include "search/ToolAddress.h"

#include <cstring>

namespace search {

std::optional<http::Endpoint> ToolEndpoint(const SearchSettings& settings)
{
    if (settings.apiHost.isEmpty())
        return http::Endpoint{BuiltInToolHost, 80};
    return http::ParseEndpoint(settings.apiHost);
}

bool SearchSettings::hostIsValid() const
{
    return ToolEndpoint(*this).has_value();
}

bool IsToolHost(const QString& text)
{
    return http::ParseEndpoint(text).has_value();
}

QString HostSetting(const QString& typed)
{
    QString host = typed.trimmed();
    if (host.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        host.remove(0, int(std::strlen("http://")));
    // Only a lone closing slash goes: "host/" becomes "host", while "host/path/" stays whole for
    // ParseEndpoint to judge.
    if (host.endsWith(u'/') && host.count(u'/') == 1)
        host.chop(1);
    return host;
}

QString Printable(const QString& text)
{
    QString shown;
    // Control characters end at U+009F, so two hex digits are enough: a line feed becomes \x0a.
    for (const QChar c : text)
        shown += c.category() == QChar::Other_Control
                     ? QStringLiteral("\\x%1").arg(uint(c.unicode()), 2, 16, QChar(u'0'))
                     : QString(c);
    return shown;
}

} // namespace search
