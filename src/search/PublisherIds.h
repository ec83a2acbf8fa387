#pragma once

#include <QtGlobal>

#include <string_view>

namespace search {

// The affiliate id the query is made with, and the one the shown results carry instead.
inline constexpr std::string_view QueryPublisherId = "31415926";
inline constexpr std::string_view DisplayPublisherId = "27182818";
static_assert(QueryPublisherId.size() == DisplayPublisherId.size(), "the rewrite works in place");

// Every query id, left to right, never overlapping, in the result text `text[0, size)` as the display id; those
// wholly in `text[0, done)` were rewritten before, as the text grew.
void RewritePublisherId(char* text, qsizetype done, qsizetype size);

} // namespace search
