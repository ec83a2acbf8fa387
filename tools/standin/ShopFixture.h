#pragma once

#include <QList>
#include <QString>

// The made-up shops the stand-in answers from: every credit level, mall and other shops, Chinese titles, and the
// figures the service gives of a shop, varied and the same at every start.
struct FixtureShop
{
    QString title;
    int level = 1; // 1-20, as the tool reports seller credit
    bool mall = false;
    QString clickToken; // the shop's part of its click address
    qint64 userId = 0;
    QString nick;
    int commission = 0;  // hundredths of a percent, 50-5000 (0.5 % to 50 %)
    int promotions = 0;  // 0-1,000,000
    int items = 1;       // 1-5,000
    int oddFigures = -1; // which of the odd forms its figures are answered in, for tests; -1 for none
};

// `oddFigures`: every fifth shop's figures are answered in a form that makes no sense (text, empty, negative,
// absurd, null, missing).
QList<FixtureShop> MakeShopFixture(int count, bool oddFigures = false);
