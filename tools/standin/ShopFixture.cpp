/*
 * Builds the shops the server answers from, each worked out from its index and the odd-figures
 * flag, so the same arguments give the same list at every run. Title, kind and level come from the
 * index by division and remainder. The click token and the three figures come from the index's
 * SHA-256 hash.
 */
#include "ShopFixture.h"

#include <QCryptographicHash>

#include <array>

namespace {

const std::array<const char16_t*, 12> Places = {u"江南", u"北京", u"杭州", u"老街", u"小红", u"天天",
                                                u"优品", u"潮流", u"百年", u"新锐", u"云端", u"山野"};
const std::array<const char16_t*, 10> Goods = {u"女装", u"数码", u"茶叶", u"母婴", u"家居",
                                               u"零食", u"鞋包", u"美妆", u"户外", u"图书"};
const std::array<const char16_t*, 3> MallKinds = {u"旗舰店", u"专营店", u"官方店"};
const std::array<const char16_t*, 3> ShopKinds = {u"小铺", u"工作室", u"的店"};
const std::array<const char16_t*, 4> Branches = {u"", u"·精选", u"·特卖", u"·直营"};

} // namespace

QList<FixtureShop> MakeShopFixture(int count, bool oddFigures)
{
    QList<FixtureShop> shops;
    shops.reserve(count);
    for (int i = 0; i < count; ++i) {
        FixtureShop shop;
        // Place 0 comes at i = 0, 12 and 24, where i % 3 would be 0 each time; the added i / 12
        // makes it 0, 13 and 26, so the kind changes. As 13 and 20 share no factor, 240 shops give
        // each place all 20 levels.
        const int mix = i + i / int(Places.size()); // so that every place gets every level and both kinds
        shop.mall = mix % 3 == 0;
        shop.level = mix % 20 + 1;
        const auto& kinds = shop.mall ? MallKinds : ShopKinds;
        shop.title = QString::fromUtf16(Places[i % Places.size()]) + QString::fromUtf16(Goods[i % Goods.size()]) +
                     QString::fromUtf16(kinds[(i / 7) % kinds.size()]) +
                     QString::fromUtf16(Branches[(i / 60) % Branches.size()]);
        // Place and goods repeat together every 60 shops and the branch every 240, so from there
        // on a number keeps the titles apart: shop 240 ends in 2号.
        if (i >= 240)
            shop.title += QString::number(i / 240 + 1) + QStringLiteral("号");
        const QByteArray hash = QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha256);
        shop.clickToken =
            QString::fromLatin1(hash.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        // The figures from the hash's bytes: spread, unrelated to the level, the same at every start.
        const auto word = [&](int at) {
            return quint32(uchar(hash[at])) << 16 | quint32(uchar(hash[at + 1])) << 8 | uchar(hash[at + 2]);
        };
        shop.userId = 100000 + i;
        shop.nick = QStringLiteral("掌柜%1").arg(i + 1);
        shop.commission = int(50 + word(0) % 4951);
        shop.promotions = int(word(3) % 1000001);
        shop.items = int(1 + word(6) % 5000);
        // With the flag set, i = 4, 9, ... 29 get the forms 0 to 5, and 34 starts again at 0.
        shop.oddFigures = oddFigures && i % 5 == 4 ? (i / 5) % 6 : -1;
        shops.append(shop);
    }
    return shops;
}
