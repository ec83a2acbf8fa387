/*
 * Turns the JSON array of marks and notes handed over by the page into ShopMark values, checking
 * each entry on its own, so that a bad one does not cost the others.
 */
#include "PageMarks.h"

#include <QJsonObject>

#include <optional>

namespace run {
namespace {

std::optional<QString> textField(const QJsonObject& entry, const QString& name)
{
    const QJsonValue value = entry.value(name);
    // A missing field reads as empty text, but one of another type, a JSON null included, makes
    // the whole entry invalid.
    if (value.isUndefined())
        return QString();
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

std::optional<history::ShopMark> markOf(const QJsonObject& entry, const QDateTime& now)
{
    const auto shop = textField(entry, QStringLiteral("shop"));
    const auto title = textField(entry, QStringLiteral("title"));
    const auto link = textField(entry, QStringLiteral("link"));
    const auto word = textField(entry, QStringLiteral("mark"));
    const auto note = textField(entry, QStringLiteral("note"));
    // A shop's identity that is too long is refused, since cut short it could match another shop;
    // title and link are merely cut to the same length below.
    if (!shop || shop->isEmpty() || shop->size() > IdentityLength || !title || !link || !word || !note ||
        !history::NoteFits(*note))
        return std::nullopt;
    const std::optional<history::ShopMark::Kind> kind = history::MarkNamed(*word);
    if (!kind)
        return std::nullopt;
    return history::ShopMark{*shop, title->left(IdentityLength), link->left(IdentityLength), *kind, *note, now};
}

} // namespace

QList<history::ShopMark> MarksFromPage(const QJsonArray& entries, const QDateTime& now)
{
    QList<history::ShopMark> marks;
    for (const auto& entry : entries) {
        if (const std::optional<history::ShopMark> mark = markOf(entry.toObject(), now)) // no object: no shop
            marks.append(*mark);
    }
    return marks;
}

} // namespace run
