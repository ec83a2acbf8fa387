#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace search {

// A range of one of the service's figures, in the unit the service takes; either end may be open.
struct FigureRange
{
    std::optional<qint64> from;
    std::optional<qint64> to;

    bool isSet() const { return from || to; }
    bool operator==(const FigureRange&) const = default;
};

// The figure the service orders its list by, across every page.
enum class FigureOrder { None, Commission, Promotions, Items };
// Its one word, as the command line, the page and the history name it: "", "commission", "promotions", "items";
// and the order a word names, nullopt for none of them.
QString FigureOrderWord(FigureOrder order);
std::optional<FigureOrder> FigureOrderNamed(const QString& word);

struct ShopQuery
{
    QString keyword;
    bool mallOnly = false;
    int lowest = 0;           // index into CreditLevels, already ordered
    int highest = 0;          // index into CreditLevels
    int page = 1;             // which page of the service's list: the first unless more are loaded
    bool details = false;     // the seller, commission rate, promotions and items are asked for too
    FigureRange commission{}; // in hundredths of a percent: 550 stands for 5.50 %
    FigureRange promotions{};
    FigureRange items{};
    FigureOrder order = FigureOrder::None;
    bool ascending = false;

    // More than the four fields is asked of the service: by choice, or because a range or an order is about them.
    bool asksFigures() const
    {
        return details || commission.isSet() || promotions.isSet() || items.isSet() || order != FigureOrder::None;
    }
};

// The keyword as one URL parameter value: UTF-8, every byte but A-Z a-z 0-9 - . _ ~ as %XX.
QByteArray EncodeKeyword(const QString& keyword);

// The parameters that follow the tool's fixed ones, e.g. "cid=0&start_credit=5heart&end_credit=...&pid=...";
// then the ranges and the order that are set, each a piece of its own; "&page_no=N" at the end for a page after the
// first, the first page's text unchanged.
QByteArray ComposeQueryText(const ShopQuery& query);

} // namespace search
