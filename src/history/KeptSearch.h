#pragma once

#include "search/QueryText.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace history {

// What a search asked for; the application key is never part of it.
struct SearchInputs
{
    QString keyword;
    int lowest = 0;
    int highest = 0;
    bool mallOnly = false;
    QString host;
    // What it asked of the shops' figures: the same search asks the same.
    bool details = false;
    search::FigureRange commission{};
    search::FigureRange promotions{};
    search::FigureRange items{};
    search::FigureOrder order = search::FigureOrder::None;
    bool ascending = false;

    bool operator==(const SearchInputs&) const = default;
};

// A shop as the list showed it.
struct KeptShop
{
    QString title;
    QString link;
    int credit = 0; // 1-20; 0 where the answer gave none that counts
    QString kind{}; // the answer's shop_type: "B" for a mall shop
    // The figures, where the search asked for them and the service gave ones that make sense.
    QString nick{};
    std::optional<qint64> commission{}; // hundredths of a percent
    std::optional<qint64> promotions{};
    std::optional<qint64> items{};

    bool operator==(const KeptShop&) const = default;
};

// A search that was kept: its inputs, when it ran, what the service said it found, how many pages were read, its
// shops in their order, and whether the window ran it by itself as its page loaded.
struct KeptSearch
{
    SearchInputs inputs{};
    QDateTime ran{};
    qint64 total = 0;
    int pages = 0;
    QList<KeptShop> shops{};
    bool startup = false;
};

// A kept search in a list of them, without its shops.
struct SearchSummary
{
    qint64 id = 0;
    SearchInputs inputs{};
    QDateTime ran{};
    qint64 total = 0;
    int pages = 0;
    int shopCount = 0;
    bool startup = false;

    // It read every shop the service said it found, whatever the pages.
    bool readAll() const { return shopCount >= total; }
};

} // namespace history
