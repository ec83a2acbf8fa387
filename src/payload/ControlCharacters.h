#pragma once

#include <QtGlobal>

namespace payload {

// The first byte in [from, until) of `text[0, size)` that starts a control character: C0, DEL, or the lead byte of
// a C1 control in UTF-8 (0xC2 before 0x80-0x9F; one at size - 1 is not yet one); `until` where there is none.
qsizetype FirstControlCharacter(const char* text, qsizetype from, qsizetype until, qsizetype size);

} // namespace payload
