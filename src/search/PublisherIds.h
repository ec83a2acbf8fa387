#pragma once

#include <QByteArray>

#include <string_view>

namespace search {

// The affiliate id the query is made with, and the one the shown results carry instead.
inline constexpr std::string_view QueryPublisherId = "31415926";
inline constexpr std::string_view DisplayPublisherId = "27182818";
static_assert(QueryPublisherId.size() == DisplayPublisherId.size(), "the rewrite works in place");

// The result text with every query id, left to right, never overlapping, as the display id.
QByteArray RewritePublisherId(QByteArray payload);

} // namespace search
