/*
 * Keeps the cookies that responses set and builds the Cookie header for later requests. take()
 * parses a header value, settles each cookie's domain and path, and replaces or appends its entry;
 * headerFor() erases expired entries, then joins those that fit the host and path. Both go through
 * domainMatches, so a host can store cookies only for itself or a parent domain.
 */
#include "CookieStore.h"

#include <QDateTime>

#include <algorithm>

namespace search {
namespace {

// A domain belongs to a host when it is the host or one of its parent domains.
bool domainMatches(const QByteArray& host, const QByteArray& domain)
{
    const QByteArray h = host.toLower();
    // "a.shop.com" matches "shop.com", but "myshop.com" does not, as no dot precedes the suffix.
    // Testing equality first keeps the index from being -1.
    return h == domain || (h.endsWith(domain) && h.at(h.size() - domain.size() - 1) == '.');
}

// Control characters have no place in a cookie; sent back, a CR or LF would split the request's header.
bool isWellFormed(const QNetworkCookie& cookie)
{
    const auto hasControl = [](const QByteArray& text) {
        // Without the cast, a signed char would make bytes from 0x80 up count as control
        // characters.
        return std::any_of(text.begin(), text.end(), [](char c) { return uchar(c) < 0x20 || uchar(c) == 0x7F; });
    };
    return !cookie.name().isEmpty() && !hasControl(cookie.name()) && !hasControl(cookie.value());
}

QByteArray domainOf(const QNetworkCookie& cookie, const QByteArray& host)
{
    QByteArray domain = cookie.domain().toLatin1().toLower();
    while (domain.startsWith('.'))
        domain.remove(0, 1);
    return domain.isEmpty() ? host.toLower() : domain;
}

} // namespace

void CookieStore::take(const QByteArray& setCookieValue, const QByteArray& host)
{
    for (QNetworkCookie cookie : QNetworkCookie::parseCookies(setCookieValue)) {
        Entry entry{cookie, domainOf(cookie, host)};
        if (!isWellFormed(cookie) || !domainMatches(host, entry.domain))
            continue;
        if (entry.cookie.path().isEmpty())
            entry.cookie.setPath(QStringLiteral("/"));
        auto same = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
            return e.cookie.name() == entry.cookie.name() && e.domain == entry.domain;
        });
        // An already expired cookie replaces its entry too, and the next headerFor() erases it:
        // this is how a server deletes one.
        if (same != m_entries.end())
            *same = std::move(entry);
        else
            m_entries.push_back(std::move(entry));
    }
}

QByteArray CookieStore::headerFor(const QByteArray& host, const QByteArray& path)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::erase_if(m_entries,
                  [&](const Entry& e) { return !e.cookie.isSessionCookie() && e.cookie.expirationDate() <= now; });
    QByteArray header;
    for (const Entry& e : m_entries) {
        // Secure cookies stay stored but are not sent, since the client's connection is plain
        // HTTP.
        if (!domainMatches(host, e.domain) || !path.startsWith(e.cookie.path().toUtf8()) ||
            e.cookie.value().isEmpty() || e.cookie.isSecure())
            continue;
        if (!header.isEmpty())
            header += "; ";
        header += e.cookie.name() + '=' + e.cookie.value();
    }
    return header;
}

} // namespace search
