#pragma once

#include <QtGlobal>

#include <string_view>

namespace payload {

// Every occurrence of `needle` (two bytes or more) in `text[0, size)`, left to right, never overlapping, overwritten
// with `replacement`, which is as long, where it stands; inserted text is never searched again. For a text that
// grows: the occurrences that lie wholly in `text[0, done)` were replaced by an earlier call and are left. That holds
// where no end of `replacement` begins `needle`, as for the ids it is used for: what was replaced is never taken for
// the start of an occurrence.
void ReplaceSameLength(char* text, qsizetype done, qsizetype size, std::string_view needle,
                       std::string_view replacement);

} // namespace payload
