#include "SearchSettings.h"

#include <QSettings>

namespace search {

SearchSettings SearchSettings::load()
{
    const QSettings settings(QStringLiteral("quendrix"), QStringLiteral("quendrix"));
    return {settings.value(QStringLiteral("AppKey")).toString().toUtf8(),
            settings.value(QStringLiteral("ApiHost")).toString()};
}

std::optional<Endpoint> SearchSettings::endpoint() const
{
    if (apiHost.isEmpty())
        return Endpoint{BuiltInToolHost, 80};
    return ParseEndpoint(apiHost);
}

} // namespace search
