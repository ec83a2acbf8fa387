/*
 * Keeps cookies in memory between responses and requests. take() parses a Set-Cookie value,
 * corrects its attributes, refuses what is malformed or set for a foreign domain, and then
 * replaces or adds an entry. headerFor() drops expired entries and joins the fitting ones into a
 * header. Both stamp entries from one counter, m_clock, and keepAtMost() uses those stamps to
 * choose what to drop when a limit is passed.
 */
#include "CookieStore.h"

#include <QDateTime>

#include <algorithm>
#include <optional>
#include <utility>

namespace http {
namespace {

// A domain belongs to a host when it is the host or one of its parent domains.
bool domainMatches(const QByteArray& host, const QByteArray& domain)
{
    const QByteArray h = host.toLower();
    return h == domain || (h.endsWith(domain) && h.at(h.size() - domain.size() - 1) == '.');
}

// Control characters have no place in a cookie; sent back, a CR or LF would split the request's header.
bool isWellFormed(const QNetworkCookie& cookie)
{
    const auto hasControl = [](const QByteArray& text) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8
        // text would be refused as control characters.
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

// The attributes after the name and value, as written: lower-case name, trimmed value.
QList<std::pair<QByteArray, QByteArray>> attributesOf(const QByteArray& setCookieValue)
{
    QList<std::pair<QByteArray, QByteArray>> attributes;
    const QByteArrayList parts = setCookieValue.split(';');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const auto equals = parts.at(i).indexOf('=');
        attributes.append({parts.at(i).left(equals).trimmed().toLower(),
                           equals < 0 ? QByteArray() : parts.at(i).sliced(equals + 1).trimmed()});
    }
    return attributes;
}

// Qt's parser lets the attribute written last decide the expiry, and turns a path that does not start with "/"
// into "/". Here "expires" decides whenever it reads as a date, "max-age" counts only without it, and a path is
// kept as written.
void applyAttributeRules(QNetworkCookie& cookie, const QByteArray& setCookieValue)
{
    std::optional<QDateTime> expires;
    std::optional<QByteArray> path;
    for (const auto& [name, value] : attributesOf(setCookieValue)) {
        if (name == "expires") {
            // Wrapping the value in a small cookie lets Qt's own parser read the date. One that it
            // cannot read leaves an earlier readable one in force.
            const auto parsed = QNetworkCookie::parseCookies("x=y; expires=" + value);
            if (!parsed.isEmpty() && parsed.first().expirationDate().isValid())
                expires = parsed.first().expirationDate();
        } else if (name == "path") {
            path = value;
        }
    }
    if (expires)
        cookie.setExpirationDate(*expires);
    if (path)
        cookie.setPath(path->isEmpty() ? QStringLiteral("/") : QString::fromUtf8(*path));
}

bool isExpired(const QNetworkCookie& cookie, const QDateTime& now)
{
    // A session cookie has no expiry date to compare, so that is tested first.
    return !cookie.isSessionCookie() && cookie.expirationDate() <= now;
}

} // namespace

template <typename Within> void CookieStore::keepAtMost(qsizetype limit, Within within)
{
    // Removing one is enough because take() calls this after each single addition. Being over the
    // limit also means that at least one entry matches, so there is a victim to erase.
    if (std::count_if(m_entries.begin(), m_entries.end(), within) <= limit)
        return;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    auto victim = m_entries.end();
    for (auto e = m_entries.begin(); e != m_entries.end(); ++e) {
        if (!within(*e))
            continue;
        if (isExpired(e->cookie, now)) {
            victim = e;
            break;
        }
        if (victim == m_entries.end() || e->used < victim->used)
            victim = e;
    }
    m_entries.erase(victim);
}

void CookieStore::take(const QByteArray& setCookieValue, const QByteArray& host)
{
    if (setCookieValue.size() > MaxCookieBytes)
        return;
    for (QNetworkCookie cookie : QNetworkCookie::parseCookies(setCookieValue)) {
        applyAttributeRules(cookie, setCookieValue);
        Entry entry{cookie, domainOf(cookie, host), ++m_clock};
        if (!isWellFormed(cookie) || !domainMatches(host, entry.domain))
            continue;
        if (entry.cookie.path().isEmpty())
            entry.cookie.setPath(QStringLiteral("/"));
        // Name and domain identify a cookie here and the path does not count. A server deletes one
        // by sending it again with a past expiry: it replaces the entry, and headerFor() then
        // drops it.
        auto same = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
            return e.cookie.name() == entry.cookie.name() && e.domain == entry.domain;
        });
        if (same != m_entries.end()) {
            *same = std::move(entry);
            continue;
        }
        // Copied because the entry is moved away before the limit for its domain is applied.
        const QByteArray domain = entry.domain;
        m_entries.push_back(std::move(entry));
        keepAtMost(MaxPerDomain, [&](const Entry& e) { return e.domain == domain; });
        keepAtMost(MaxCookies, [](const Entry&) { return true; });
    }
}

QByteArray CookieStore::headerFor(const QByteArray& host, const QByteArray& path)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::erase_if(m_entries, [&](const Entry& e) { return isExpired(e.cookie, now); });
    QByteArray header;
    for (Entry& e : m_entries) {
        if (!domainMatches(host, e.domain) || !path.startsWith(e.cookie.path().toUtf8()) ||
            e.cookie.value().isEmpty() || e.cookie.isSecure())
            continue;
        const QByteArray pair = e.cookie.name() + '=' + e.cookie.value();
        const qsizetype separator = header.isEmpty() ? 0 : 2;
        // Counts the "; " as well: after 8000 bytes a pair of 190 just fits (8192) and one of 191
        // does not. The loop goes on, since a later, shorter cookie may still fit.
        if (header.size() + separator + pair.size() > MaxHeaderBytes)
            continue;
        if (separator)
            header += "; ";
        header += pair;
        // Only cookies really sent count as used; those passed over grow older and are dropped
        // sooner.
        e.used = ++m_clock;
    }
    return header;
}

} // namespace http
