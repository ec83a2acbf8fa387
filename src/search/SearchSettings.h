#pragma once

#include <QByteArray>
#include <QString>

namespace search {

// The API test tool's host when the settings name none.
inline constexpr char BuiltInToolHost[] = "api.taobao.com";

// What a search needs to know of the settings: the application key and, optionally, another host for the API
// test tool.
struct SearchSettings
{
    QByteArray appKey;
    QString apiHost; // empty: the built-in host
    // Where `apiHost` was read from, when another account can change that file or its folder: the host is then
    // not trusted with the key. Empty when it can be.
    QString apiHostChangeable;

    // False when `apiHost` is set but is not "host" or "host:port".
    bool hostIsValid() const;
    // The host searched: the setting, or the built-in one.
    QString toolHost() const { return apiHost.isEmpty() ? QString::fromLatin1(BuiltInToolHost) : apiHost; }
};

// "host" or "host:port" that a search can reach: an ASCII host name or a dotted IPv4 address, and a decimal port.
bool IsToolHost(const QString& text);

// The host as typed where the stand-in's address is taken too: "http://127.0.0.1:8080/" is "127.0.0.1:8080".
QString HostSetting(const QString& typed);

// A setting as it may be shown: control characters as \xNN escapes, so a message stays one readable line.
QString Printable(const QString& text);

} // namespace search
