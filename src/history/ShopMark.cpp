/*
 * Ties each mark kind to its stable word and its display words through one table, indexed by kind
 * and searched by word.
 */
#include "ShopMark.h"

#include <array>

namespace history {
namespace {

using Kind = ShopMark::Kind;

struct Naming
{
    Kind kind;
    const char16_t* word;
    const char16_t* words;
};

// The rows stand in the enum's order, since naming() indexes by the kind's value.
const std::array<Naming, 4> Names = {{
    {Kind::None, u"", u""},
    {Kind::Following, u"following", u"★ 关注"},
    {Kind::Done, u"done", u"✓ 已处理"},
    {Kind::Hidden, u"hidden", u"✕ 不再显示"},
}};

const Naming& naming(Kind kind)
{
    return Names[std::size_t(kind)];
}

} // namespace

bool NoteFits(const QString& note)
{
    // A surrogate pair counts once here, where size() would count it twice.
    return note.toUcs4().size() <= NoteLength;
}

QString MarkWord(Kind kind)
{
    return QString::fromUtf16(naming(kind).word);
}

std::optional<Kind> MarkNamed(const QString& word)
{
    for (const Naming& name : Names) {
        if (word == QString::fromUtf16(name.word))
            return name.kind;
    }
    return std::nullopt;
}

QString MarkWords(Kind kind)
{
    return QString::fromUtf16(naming(kind).words);
}

} // namespace history
