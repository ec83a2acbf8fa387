#pragma once

#include "history/KeptSearch.h"

#include <QDateTime>

namespace history {

// What a search's list holds that the last one with the same inputs did not: shops are the same shop by their link,
// or by their name where they have none.
struct ShopChanges
{
    QList<int> added;            // positions in the newer list
    QList<int> creditRose;       // positions in the newer list of shops whose credit is higher than before
    int removed = 0;             // shops of the older list that the newer lacks
    QList<int> commissionRose{}; // positions in the newer list of shops whose commission rate is higher than before
};
ShopChanges CompareShops(const QList<KeptShop>& before, const QList<KeptShop>& now);

// What a list shown is compared with: the newest earlier search of the same inputs that read at least as many pages
// (or every shop it was told of); else the newest earlier one, which read fewer and says nothing of what is new.
struct Comparison
{
    QDateTime since;         // when the search compared with ran
    int pagesThen = 0;       // the pages it read
    bool fewerPages = false; // it read fewer pages than the list shown: no changes are told
    ShopChanges changes;
    bool removedCounted = false; // the list shown has read as many pages as it did, so shops gone are known
};

} // namespace history
