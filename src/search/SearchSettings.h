#pragma once

#include "http/Endpoint.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace search {

// What a search needs to know of the settings: the application key and, optionally, another host for the API
// test tool.
struct SearchSettings
{
    QByteArray appKey;
    QString apiHost; // empty: the built-in host
    // Where `apiHost` was read from, when another account can change that file or its folder: the host is then
    // not trusted with the key. Empty when it can be.
    QString apiHostChangeable;

    // The tool's endpoint, from `apiHost` or the built-in host; nullopt when `apiHost` is malformed.
    std::optional<http::Endpoint> endpoint() const;
};

} // namespace search
