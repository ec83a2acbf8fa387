#pragma once

#include "history/KeptSearch.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>

#include <optional>

namespace history {

// The largest answer kept: a larger one would push most of the history out, and reading it costs more than its
// keeping is worth.
inline constexpr qsizetype MaxAnswerKept = 16 * 1024 * 1024;

// The shops of an answer of the service's shape and its total_results (the number of shops where it gives none);
// nullopt for a text that is no such answer, or one over MaxAnswerKept.
struct AnswerShops
{
    QList<KeptShop> shops;
    qint64 total = 0;
};
std::optional<AnswerShops> ReadAnswerShops(const QByteArray& answer);
// One shop of such an answer, as read already; a field that is not what the service writes is none.
KeptShop KeptShopOf(const QJsonObject& fields);
// total_results as the answer wrote it (`said`), the number of shops `listed` where it gives none; never below 0.
qint64 AnswerTotal(const QJsonValue& said, qsizetype listed);

// The text with the application key, as it was sent, replaced wherever it stands (a service that echoes the request
// into a shop's title would put it there): what is kept never holds it.
QByteArray WithoutKey(QByteArray text, const QByteArray& key);
// The same for shops read already, in each of their texts.
AnswerShops WithoutKey(AnswerShops read, const QByteArray& key);

// One answer of the service's shape that lists `shops`, with `total` as its total_results.
QByteArray AnswerText(const QList<KeptShop>& shops, qint64 total);

} // namespace history
