#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace http {

// Where the API test tool is reached: a host name or IPv4 address and a TCP port.
struct Endpoint
{
    QByteArray host;
    quint16 port = 80;

    // The value of the Host header: the port only when it is not 80.
    QByteArray hostHeader() const;
    friend bool operator==(const Endpoint&, const Endpoint&) = default;
};

// "host" or "host:port": an ASCII host name or a dotted IPv4 address, and a decimal port; nullopt for anything
// else (full-width digits, numbers that resolvers read as addresses, IPv6 literals the client cannot reach).
std::optional<Endpoint> ParseEndpoint(const QString& text);

} // namespace http
