#pragma once

#include "search/QueryText.h"

#include <QJsonObject>

#include <optional>

namespace run {

// What the page's figure inputs ask of a search, as the page hands them over: "details" (bool), "commissionFrom" /
// "commissionTo" (percent, up to two decimals), "promotionsFrom" / "promotionsTo" and "itemsFrom" / "itemsTo" (whole
// numbers), "order" ("commission", "promotions", "items") and "ascending"; an end left out is open. nullopt for any
// value that is none of these (the page checks first, and says why).
std::optional<search::ShopQuery> FiguresAsked(const QJsonObject& inputs);

// The figure inputs of `from` in `into`, the rest of `into` as it stands.
void ApplyFigures(search::ShopQuery& into, const search::ShopQuery& from);

} // namespace run
