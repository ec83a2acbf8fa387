#pragma once

#include "http/Endpoint.h"

#include <QByteArray>

#include <optional>

namespace search {

struct SearchSettings;

// The tool's endpoint from the settings' host, or the built-in host; nullopt when the setting is malformed.
std::optional<http::Endpoint> ToolEndpoint(const SearchSettings& settings);

// The API test tool's address: its endpoint and the fixed parameters that every shop query starts with.
class ToolAddress
{
public:
    ToolAddress(http::Endpoint endpoint, const QByteArray& appKey);

    const http::Endpoint& endpoint() const { return m_endpoint; }
    // The request target: path, the nine fixed parameters, then the query text as it stands. With `figures`, the
    // ninth asks for the seller, commission rate, promotions and items after the four fields.
    QByteArray requestTarget(const QByteArray& queryText, bool figures = false) const
    {
        return (figures ? m_figuresTarget : m_fixedTarget) + queryText;
    }

private:
    http::Endpoint m_endpoint;
    QByteArray m_fixedTarget;
    QByteArray m_figuresTarget;
};

} // namespace search
