#pragma once

#include "history/KeptSearch.h"

namespace history {

// What a search's list holds that the last one with the same inputs did not: shops are the same shop by their link,
// or by their name where they have none.
struct ShopChanges
{
    QList<int> added;      // positions in the newer list
    QList<int> creditRose; // positions in the newer list of shops whose credit is higher than before
    int removed = 0;       // shops of the older list that the newer lacks
};
ShopChanges CompareShops(const QList<KeptShop>& before, const QList<KeptShop>& now);

} // namespace history
