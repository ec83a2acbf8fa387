/*
 * Reads "host" or "host:port" into an Endpoint by way of QUrl, and writes it back as a Host header
 * value, without the port when it is 80.
 */
#include "Endpoint.h"

#include <QUrl>

namespace search {

QByteArray Endpoint::hostHeader() const
{
    return port == 80 ? host : host + ':' + QByteArray::number(port);
}

std::optional<Endpoint> ParseEndpoint(const QString& text)
{
    const QUrl url(QStringLiteral("http://") + text, QUrl::StrictMode);
    // Even "host/" is refused, as its path is "/"; so is port 0.
    if (text.isEmpty() || !url.isValid() || url.host().isEmpty() || !url.path().isEmpty() ||
        !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment() || url.port(80) <= 0)
        return std::nullopt;
    return Endpoint{url.host(QUrl::FullyEncoded).toLatin1(), quint16(url.port(80))};
}

} // namespace search
