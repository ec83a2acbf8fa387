#pragma once

#include <QByteArray>

#include <string_view>

namespace payload {

// Every occurrence of `from` (two bytes or more), left to right, never overlapping, overwritten with `to` where it
// stands, which is as long; inserted text is never searched again. A text of `twoFrom` bytes or more is done in two
// halves on two threads, cut where no occurrence runs across: the result is the same.
QByteArray ReplaceSameLength(QByteArray text, std::string_view from, std::string_view to,
                             qsizetype twoFrom = 4 * 1024 * 1024);

} // namespace payload
