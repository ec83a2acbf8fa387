#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkCookie>

#include <vector>

namespace search {

// The client's in-memory cookies: taken from every response's Set-Cookie lines, sent back on later requests.
class CookieStore
{
public:
    // One Set-cookie or Set-cookie2 value from a response to `host`.
    void take(const QByteArray& setCookieValue, const QByteArray& host);
    // Drops what has expired, then the "Cookie" header value for a request, or empty when nothing is to be sent.
    QByteArray headerFor(const QByteArray& host, const QByteArray& path);

private:
    struct Entry
    {
        QNetworkCookie cookie;
        QByteArray domain; // lower case, no leading dot
    };
    std::vector<Entry> m_entries;
};

} // namespace search
