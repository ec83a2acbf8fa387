#pragma once

#include <QByteArray>

namespace search {

class HttpClient;
class ToolAddress;

// Sends one shop query to the API test tool and returns its result text, or empty on any failure.
QByteArray QueryShops(HttpClient& client, const ToolAddress& tool, const QByteArray& queryText) noexcept;

} // namespace search
