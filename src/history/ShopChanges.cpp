/*
 * Compares two shop lists in one pass over each: the older goes into a hash by identity, the newer
 * is looked up in it position by position, and older identities that the newer never showed count
 * as removed.
 */
#include "ShopChanges.h"

#include <QHash>

namespace history {
namespace {

QString identity(const KeptShop& shop)
{
    // The prefixes keep a title that reads like a link from matching another shop's link.
    return shop.link.isEmpty() ? QStringLiteral("name:") + shop.title : QStringLiteral("link:") + shop.link;
}

} // namespace

ShopChanges CompareShops(const QList<KeptShop>& before, const QList<KeptShop>& now)
{
    QHash<QString, const KeptShop*> earlier; // a shop's identity, and the shop then
    earlier.reserve(before.size());
    // A shop listed twice leaves its last entry here, so A, A, B before and B now gives removed 1,
    // not 2.
    for (const KeptShop& shop : before)
        earlier.insert(identity(shop), &shop);
    ShopChanges changes;
    QHash<QString, bool> seen;
    seen.reserve(now.size());
    for (int i = 0; i < now.size(); ++i) {
        const QString id = identity(now.at(i));
        seen.insert(id, true);
        const auto found = earlier.constFind(id);
        if (found == earlier.cend()) {
            changes.added.append(i);
            continue;
        }
        if (now.at(i).credit > (*found)->credit)
            changes.creditRose.append(i);
        // A rate that rose, where both searches were told one.
        if (now.at(i).commission && (*found)->commission && *now.at(i).commission > *(*found)->commission)
            changes.commissionRose.append(i);
    }
    for (auto shop = earlier.cbegin(); shop != earlier.cend(); ++shop)
        changes.removed += seen.contains(shop.key()) ? 0 : 1;
    return changes;
}

} // namespace history
