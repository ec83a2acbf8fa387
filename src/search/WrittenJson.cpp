/*
 * Walks JSON text by byte offset instead of building a tree, so the results are positions in the
 * original text. ValueAt goes down one key at a time through MemberValue, which steps over each
 * member's value with valueEnd; ReadWrittenArray cuts out its elements with the same helper. The
 * end-finding helpers return the offset just past what they read, and their -1 ends the whole
 * reading.
 */
#include "WrittenJson.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace search {
namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

qsizetype skipSpace(const QByteArray& text, qsizetype at)
{
    while (at < text.size() && isSpace(text.at(at)))
        ++at;
    return at;
}

// Just past the string that opens at `at` (its '"'); -1 where it does not close.
qsizetype stringEnd(const QByteArray& text, qsizetype at)
{
    for (++at; at < text.size(); ++at) {
        // An escape takes two characters, so in "a\"b" the quote after the backslash does not
        // close the string.
        if (text.at(at) == '\\')
            ++at;
        else if (text.at(at) == '"')
            return at + 1;
    }
    return -1;
}

// Just past the value that starts at `at`; -1 where it does not end.
qsizetype valueEnd(const QByteArray& text, qsizetype at)
{
    if (at >= text.size())
        return -1;
    const char first = text.at(at);
    if (first == '"')
        return stringEnd(text, at);
    // A number or literal has no closing mark: it runs up to a space, comma or closing bracket, or
    // to the end of the text.
    if (first != '{' && first != '[') {
        while (at < text.size() && !isSpace(text.at(at)) && text.at(at) != ',' && text.at(at) != '}' &&
               text.at(at) != ']')
            ++at;
        return at;
    }
    int depth = 0;
    for (; at < text.size(); ++at) {
        const char c = text.at(at);
        if (c == '"') {
            if ((at = stringEnd(text, at)) < 0)
                return -1;
            // stringEnd is already past the closing quote, and the loop's ++at would skip the
            // character there, perhaps a bracket that counts.
            --at;
        } else if (c == '{' || c == '[') {
            // Both bracket kinds share one count: {"a":[1]} goes 1, 2, 1, 0 and ends at the last
            // brace.
            ++depth;
        } else if ((c == '}' || c == ']') && --depth == 0) {
            return at + 1;
        }
    }
    return -1;
}

// A member's key as JSON reads it: escapes such as "\u005f" stand for what they mean.
bool keyIs(QByteArrayView written, QByteArrayView key)
{
    if (!written.contains('\\'))
        return written == key;
    // Wrapped in an array, the key becomes a document that Qt can parse, which decodes its
    // escapes.
    const QByteArray array = "[\"" + written.toByteArray() + "\"]";
    return QJsonDocument::fromJson(array).array().at(0).toString().toUtf8() == key;
}

} // namespace

qsizetype MemberValue(const QByteArray& text, qsizetype open, QByteArrayView key)
{
    if (open < 0 || open >= text.size() || text.at(open) != '{')
        return -1;
    qsizetype found = -1;
    qsizetype at = skipSpace(text, open + 1);
    while (at < text.size() && text.at(at) == '"') {
        const qsizetype keyEnd = stringEnd(text, at);
        if (keyEnd < 0)
            return -1;
        // Without its quotes: for "ab" at offset 0, keyEnd is 4 and the length 4 - 0 - 2 = 2.
        const QByteArrayView written(text.constData() + at + 1, keyEnd - at - 2);
        at = skipSpace(text, keyEnd);
        if (at >= text.size() || text.at(at) != ':')
            return -1;
        const qsizetype value = skipSpace(text, at + 1);
        // The loop goes on after a match, so a later duplicate replaces it.
        if (keyIs(written, key))
            found = value;
        if ((at = valueEnd(text, value)) < 0)
            return -1;
        at = skipSpace(text, at);
        if (at < text.size() && text.at(at) == ',')
            at = skipSpace(text, at + 1);
    }
    return found;
}

qsizetype ValueAt(const QByteArray& text, std::initializer_list<QByteArrayView> path)
{
    qsizetype at = skipSpace(text, 0);
    for (const QByteArrayView key : path) {
        if ((at = MemberValue(text, at, key)) < 0)
            return -1;
    }
    return at;
}

std::optional<WrittenArray> ReadWrittenArray(const QByteArray& text, qsizetype open)
{
    if (open < 0 || open >= text.size() || text.at(open) != '[')
        return std::nullopt;
    WrittenArray array;
    qsizetype at = skipSpace(text, open + 1);
    while (at < text.size() && text.at(at) != ']') {
        const qsizetype end = valueEnd(text, at);
        if (end < 0)
            return std::nullopt;
        array.elements.append(QByteArray::fromRawData(text.constData() + at, end - at));
        at = skipSpace(text, end);
        if (at < text.size() && text.at(at) == ',')
            at = skipSpace(text, at + 1);
        else if (at < text.size() && text.at(at) != ']')
            return std::nullopt;
    }
    if (at >= text.size())
        return std::nullopt;
    array.close = at;
    return array;
}

} // namespace search
