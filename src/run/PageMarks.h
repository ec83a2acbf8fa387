#pragma once

#include "history/ShopMark.h"

#include <QDateTime>
#include <QJsonArray>

namespace run {

// The most a shop's identity (a link, a seller, a name) may hold to be kept.
inline constexpr int IdentityLength = 4096;

// The marks and notes as the page hands them over, each set at `now`. An entry that is no mark (no shop, a mark
// word unknown, a note too long, a field of another type) is left out.
QList<history::ShopMark> MarksFromPage(const QJsonArray& entries, const QDateTime& now);

} // namespace run
