#include "AnswerShops.h"

#include "search/AnswerKeys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace history {
namespace {

using search::AnswerKeys;
const QString Title = QStringLiteral("shop_title");
const QString Link = QStringLiteral("click_url");
const QString Credit = QStringLiteral("seller_credit");
const QString Kind = QStringLiteral("shop_type");

// A field as text: strings and numbers as they stand, anything else as nothing, as the results page reads it.
QString fieldText(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    return value.isDouble() ? QString::number(value.toDouble(), 'g', 17) : QString();
}

int creditOf(const QJsonValue& value)
{
    const int level = fieldText(value).toInt();
    return level >= 1 && level <= 20 ? level : 0;
}

} // namespace

std::optional<AnswerShops> ReadAnswerShops(const QByteArray& answer)
{
    if (answer.size() > MaxAnswerKept)
        return std::nullopt;
    const QJsonObject response = QJsonDocument::fromJson(answer).object().value(AnswerKeys::Response).toObject();
    if (response.isEmpty())
        return std::nullopt;
    AnswerShops read;
    for (const QJsonValue shop : response.value(AnswerKeys::Shops).toObject().value(AnswerKeys::Shop).toArray()) {
        if (!shop.isObject())
            continue;
        const QJsonObject fields = shop.toObject();
        read.shops.append({fieldText(fields.value(Title)), fieldText(fields.value(Link)),
                           creditOf(fields.value(Credit)), fieldText(fields.value(Kind))});
    }
    const QJsonValue total = response.value(AnswerKeys::Total);
    read.total = total.isUndefined() ? read.shops.size() : fieldText(total).toLongLong();
    return read;
}

QByteArray WithoutKey(QByteArray text, const QByteArray& key)
{
    if (!key.isEmpty())
        text.replace(key, QByteArrayLiteral("[AppKey]"));
    return text;
}

QByteArray AnswerText(const QList<KeptShop>& shops, qint64 total)
{
    QJsonArray list;
    for (const KeptShop& shop : shops) {
        QJsonObject fields{{Title, shop.title}, {Link, shop.link}, {Kind, shop.kind}};
        if (shop.credit > 0)
            fields.insert(Credit, QString::number(shop.credit));
        list.append(fields);
    }
    const QJsonObject response{{AnswerKeys::Shops, QJsonObject{{AnswerKeys::Shop, list}}}, {AnswerKeys::Total, total}};
    return QJsonDocument(QJsonObject{{AnswerKeys::Response, response}}).toJson(QJsonDocument::Compact);
}

} // namespace history
