#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// A page of the service's answer: shops named by letters, each with its own link unless its name starts with "-"
// (then it has none, and is told apart by name and credit).
inline QByteArray ShopListText(const char* listed, int total)
{
    QJsonArray shops;
    for (const QString& name : QString::fromLatin1(listed).split(u',', Qt::SkipEmptyParts)) {
        QJsonObject shop{{QStringLiteral("shop_title"), name}, {QStringLiteral("seller_credit"), QStringLiteral("3")}};
        if (!name.startsWith(u'-'))
            shop.insert(QStringLiteral("click_url"), QStringLiteral("http://s.test/") + name);
        shops.append(shop);
    }
    const QJsonObject response{
        {QStringLiteral("taobaoke_shops"), QJsonObject{{QStringLiteral("taobaoke_shop"), shops}}},
        {QStringLiteral("total_results"), total}};
    return QJsonDocument(QJsonObject{{QStringLiteral("taobaoke_shops_get_response"), response}})
        .toJson(QJsonDocument::Compact);
}

// The list of shops of an answer, as JSON reads it.
inline QJsonArray ShopList(const QByteArray& answer)
{
    return QJsonDocument::fromJson(answer)
        .object()
        .value(QLatin1String("taobaoke_shops_get_response"))
        .toObject()
        .value(QLatin1String("taobaoke_shops"))
        .toObject()
        .value(QLatin1String("taobaoke_shop"))
        .toArray();
}

// The names of the shops of an answer, in order, with commas between.
inline QString ShopNames(const QByteArray& answer)
{
    QStringList found;
    for (const QJsonValue& shop : ShopList(answer))
        found.append(shop.toObject().value(QLatin1String("shop_title")).toString());
    return found.join(u',');
}
