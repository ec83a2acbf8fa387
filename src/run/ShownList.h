#pragma once

#include "search/QueryText.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace run {

// The list the page shows: a live search's, or a kept one shown from the history; the search it answers, the tool's
// host it came from, and whether it shows why a search found nothing.
struct ShownList
{
    search::ShopQuery query{};
    QString host;
    std::optional<qint64> keptId; // set for a kept list
    QDateTime keptAt{};
    bool startup = false;      // the window searched by itself as its page loaded
    bool showsFailure = false; // the page says why the search found nothing

    bool isKept() const { return keptId.has_value(); }
};

} // namespace run
