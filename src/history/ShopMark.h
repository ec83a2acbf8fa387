#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace history {

// What a person noted of a shop, kept by the shop and not by a search: one mark, a note, and when either was set
// last. The shop is named by its identity as the page makes it: its link, else its seller, else its name.
struct ShopMark
{
    enum class Kind { None, Following, Done, Hidden };

    QString shop;
    QString title; // as the shop was listed when marked, for a list of the marks
    QString link;
    Kind kind = Kind::None;
    QString note;
    QDateTime when{};

    bool operator==(const ShopMark&) const = default;
};

// A note is at most this many characters (code points, as a person counts them).
inline constexpr int NoteLength = 500;
bool NoteFits(const QString& note);

// The mark's stable word, as the database, the page and --json have it: "following", "done", "hidden", or "".
QString MarkWord(ShopMark::Kind kind);
std::optional<ShopMark::Kind> MarkNamed(const QString& word);
// As a person reads it: "★ 关注", "✓ 已处理", "✕ 不再显示".
QString MarkWords(ShopMark::Kind kind);

} // namespace history
