#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace search {

// The result text between the answer's first "^|^" and the next one, decoded from the tool's loose UTF-8,
// with "&lt;", "&quot;" and "&gt;" turned back into characters. Empty when there is no such text.
QByteArray ExtractPayload(QByteArrayView answer);

} // namespace search
