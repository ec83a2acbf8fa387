#include "AnswerShops.h"

#include "search/AnswerKeys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringMatcher>

#include <algorithm>
#include <cmath>

namespace history {
namespace {

using search::AnswerKeys;
const QString Title = QStringLiteral("shop_title");
const QString Link = QStringLiteral("click_url");
const QString Credit = QStringLiteral("seller_credit");
const QString Kind = QStringLiteral("shop_type");
const QString Nick = QStringLiteral("seller_nick");
const QString Rate = QStringLiteral("commission_rate");
const QString Promotions = QStringLiteral("total_auction");
const QString Items = QStringLiteral("auction_count");
constexpr qint64 FullRate = 10000;
constexpr qint64 MostOfACount = 1'000'000'000'000'000;

// A field as text: strings and numbers as they stand, anything else as nothing, as the results page reads it.
QString fieldText(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    // Seventeen digits keep whole numbers plain: 1234567 stays "1234567", where the default six
    // would give "1.23457e+06", which toLongLong turns into 0.
    return value.isDouble() ? QString::number(value.toDouble(), 'g', 17) : QString();
}

int creditOf(const QJsonValue& value)
{
    const int level = fieldText(value).toInt();
    // 0 stands for no credit level: "20" gives 20, while "21" and "abc" both give 0.
    return level >= 1 && level <= 20 ? level : 0;
}

// A figure as the service writes it, as text or as a number: nothing where it makes no sense (text, empty,
// negative, absurd); the commission rate's "1234.00" stands for 12.34 %, 1234 hundredths of a percent.
std::optional<qint64> figureOf(const QJsonValue& value, qint64 highest)
{
    bool ok = false;
    const double number = value.isDouble() ? value.toDouble() : value.toString().toDouble(&ok);
    if ((!value.isDouble() && !ok) || !std::isfinite(number) || number < 0 || number > double(highest))
        return std::nullopt;
    return qint64(std::llround(number));
}

QString figureText(qint64 value, bool rate)
{
    return rate ? QStringLiteral("%1.00").arg(value) : QString::number(value);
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
        if (shop.isObject())
            read.shops.append(KeptShopOf(shop.toObject()));
    }
    read.total = AnswerTotal(response.value(AnswerKeys::Total), read.shops.size());
    return read;
}

KeptShop KeptShopOf(const QJsonObject& fields)
{
    return {fieldText(fields.value(Title)),
            fieldText(fields.value(Link)),
            creditOf(fields.value(Credit)),
            fieldText(fields.value(Kind)),
            fieldText(fields.value(Nick)),
            figureOf(fields.value(Rate), FullRate),
            figureOf(fields.value(Promotions), MostOfACount),
            figureOf(fields.value(Items), MostOfACount)};
}

// A negative count, kept, would be read back as damage and the whole history set aside.
qint64 AnswerTotal(const QJsonValue& said, qsizetype listed)
{
    return said.isUndefined() ? listed : std::max<qint64>(0, fieldText(said).toLongLong());
}

QByteArray WithoutKey(QByteArray text, const QByteArray& key)
{
    if (!key.isEmpty())
        text.replace(key, QByteArrayLiteral("[AppKey]"));
    return text;
}

AnswerShops WithoutKey(AnswerShops read, const QByteArray& key)
{
    if (key.isEmpty())
        return read;
    // One matcher for all the texts: replace() would make one for each, which costs more than the search.
    const QString sent = QString::fromUtf8(key);
    const QStringMatcher matcher(sent);
    for (KeptShop& shop : read.shops) {
        for (QString* text : {&shop.title, &shop.link, &shop.kind, &shop.nick}) {
            if (matcher.indexIn(*text) >= 0)
                text->replace(sent, QStringLiteral("[AppKey]"));
        }
    }
    return read;
}

QByteArray AnswerText(const QList<KeptShop>& shops, qint64 total)
{
    QJsonArray list;
    for (const KeptShop& shop : shops) {
        QJsonObject fields{{Title, shop.title}, {Link, shop.link}, {Kind, shop.kind}};
        if (shop.credit > 0)
            fields.insert(Credit, QString::number(shop.credit));
        if (!shop.nick.isEmpty())
            fields.insert(Nick, shop.nick);
        for (const auto& [name, figure] :
             {std::pair{Rate, shop.commission}, {Promotions, shop.promotions}, {Items, shop.items}}) {
            if (figure)
                fields.insert(name, figureText(*figure, name == Rate));
        }
        list.append(fields);
    }
    const QJsonObject response{{AnswerKeys::Shops, QJsonObject{{AnswerKeys::Shop, list}}}, {AnswerKeys::Total, total}};
    return QJsonDocument(QJsonObject{{AnswerKeys::Response, response}}).toJson(QJsonDocument::Compact);
}

} // namespace history
