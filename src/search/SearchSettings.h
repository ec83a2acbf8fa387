#pragma once

#include "search/Endpoint.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace search {

// What the settings file says: the application key and, optionally, another host for the API test tool.
struct SearchSettings
{
    QByteArray appKey;
    QString apiHost; // empty: the built-in host

    static SearchSettings load();
    // Where the settings are kept: the file's path (on Windows, the registry key).
    static QString location();
    // The tool's endpoint, from `apiHost` or the built-in host; nullopt when `apiHost` is malformed.
    std::optional<Endpoint> endpoint() const;
};

} // namespace search
