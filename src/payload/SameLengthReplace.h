#pragma once

#include <QByteArray>

#include <string_view>

namespace payload {

// Every occurrence of `from` (two bytes or more), left to right, never overlapping, overwritten with `to` where it
// stands, which is as long; inserted text is never searched again.
QByteArray ReplaceSameLength(QByteArray text, std::string_view from, std::string_view to);

} // namespace payload
