#pragma once

#include <QList>
#include <QString>

// The made-up shops the stand-in answers from: every credit level, mall and other shops, Chinese titles.
struct FixtureShop
{
    QString title;
    int level = 1; // 1-20, as the tool reports seller credit
    bool mall = false;
    QString clickToken; // the shop's part of its click address
};

QList<FixtureShop> MakeShopFixture(int count);
