#pragma once

#include <QByteArray>

namespace payload {

// The result text between the answer's first "^|^" and the next one, decoded from the tool's loose UTF-8,
// with "&lt;", "&quot;" and "&gt;" turned back into characters. Empty when there is no such text.
// The text is decoded inside the answer's own buffer: pass the answer by move where it is large.
QByteArray ExtractPayload(QByteArray answer);

} // namespace payload
