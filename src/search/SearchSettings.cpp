#include "SearchSettings.h"

#include <QSettings>

namespace search {

namespace {

QSettings open()
{
    return QSettings(QStringLiteral("quendrix"), QStringLiteral("quendrix"));
}

} // namespace

QString SearchSettings::location()
{
    return open().fileName();
}

SearchSettings SearchSettings::load()
{
    const QSettings settings = open();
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
