#include "SearchSettings.h"

#include "search/ToolAddress.h"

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

QString Printable(const QString& text)
{
    QString shown;
    for (const QChar c : text)
        shown += c.category() == QChar::Other_Control
                     ? QStringLiteral("\\x%1").arg(uint(c.unicode()), 2, 16, QChar(u'0'))
                     : QString(c);
    return shown;
}

} // namespace search
