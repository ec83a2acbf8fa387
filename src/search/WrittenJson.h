#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

namespace search {

// Reading a JSON text as it is written, where the parsed value is not enough: where a member's value stands, and
// an array's elements byte for byte. Only the structure is followed (strings, nesting, members); the text has been
// read as JSON already, so a malformed one only has to end the reading, not be diagnosed.

// Where the value of `key` starts in the object that opens at `open` (its '{'); -1 where the object has no such
// member. Of members that repeat a key, the last counts, as for QJsonDocument.
qsizetype MemberValue(const QByteArray& text, qsizetype open, QByteArrayView key);

// Where the value at `path` (member keys, from the top object down) starts; -1 where there is none.
qsizetype ValueAt(const QByteArray& text, std::initializer_list<QByteArrayView> path);

// The elements of the array that opens at `open` (its '['), each as written (without the space around it) and
// read where it stands in `text`, not copied: valid for as long as `text` is kept. Also where the array closes (its
// ']'); nullopt where no array can be read there.
struct WrittenArray
{
    QList<QByteArray> elements;
    qsizetype close = -1;
};
std::optional<WrittenArray> ReadWrittenArray(const QByteArray& text, qsizetype open);

} // namespace search
