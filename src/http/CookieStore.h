#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkCookie>

#include <vector>

namespace http {

// The client's in-memory cookies: taken from every response's Set-Cookie lines, sent back on later requests. The
// store has an end, as RFC 6265 (6.1) suggests: at most MaxPerDomain cookies for a domain and MaxCookies in all,
// each at most MaxCookieBytes as it was set; over a limit, expired cookies go first, then the least recently used.
// The Cookie header it makes is at most MaxHeaderBytes.
class CookieStore
{
public:
    static constexpr qsizetype MaxPerDomain = 50;
    static constexpr qsizetype MaxCookies = 3000;
    static constexpr qsizetype MaxCookieBytes = 4096;
    static constexpr qsizetype MaxHeaderBytes = 8192;

    // One Set-cookie or Set-cookie2 value from a response to `host`.
    void take(const QByteArray& setCookieValue, const QByteArray& host);
    // Drops what has expired, then the "Cookie" header value for a request, or empty when nothing is to be sent.
    QByteArray headerFor(const QByteArray& host, const QByteArray& path);

private:
    struct Entry
    {
        QNetworkCookie cookie;
        QByteArray domain; // lower case, no leading dot
        quint64 used = 0;  // when it was last set or sent, on the store's own clock
    };
    // Drops one cookie among those `within` picks when more than `limit` are picked: an expired one, else the
    // least recently used.
    template <typename Within> void keepAtMost(qsizetype limit, Within within);

    std::vector<Entry> m_entries;
    quint64 m_clock = 0;
};

} // namespace http
