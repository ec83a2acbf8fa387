#pragma once

#include <QByteArray>

#include <string_view>

namespace payload {

// The affiliate id the query is made with, and the one the shown results carry instead.
inline constexpr std::string_view QueryPublisherId = "31415926";
inline constexpr std::string_view DisplayPublisherId = "27182818";
static_assert(QueryPublisherId.size() == DisplayPublisherId.size(), "the rewrite works in place");

// Every occurrence, left to right, never overlapping, inserted text never searched again.
QByteArray RewritePublisherId(QByteArray payload);

} // namespace payload
