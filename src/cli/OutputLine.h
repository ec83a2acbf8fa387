#pragma once

#include <QByteArray>

namespace cli {

// Makes a result text one line that cannot drive a terminal, and keeps a JSON text valid and equal: raw CR, LF and
// Tab (JSON's white space between tokens) become spaces, every other control character (C0, DEL, and C1 in UTF-8)
// becomes a JSON escape such as \u001b. A text without any is left as it is, uncopied. A text of `twoFrom` bytes or
// more is searched in two halves on two threads.
void KeepOnOneLine(QByteArray& text, qsizetype twoFrom = 4 * 1024 * 1024);

} // namespace cli
