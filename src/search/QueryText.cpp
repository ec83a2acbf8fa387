#include "QueryText.h"

#include "search/CreditLevels.h"
#include "search/PublisherIds.h"

namespace search {

namespace {

// A range's pieces, each end only where it is set.
void appendRange(QByteArray& text, const char* start, const char* end, const FigureRange& range)
{
    if (range.from)
        text += QByteArray("&") + start + '=' + QByteArray::number(*range.from);
    if (range.to)
        text += QByteArray("&") + end + '=' + QByteArray::number(*range.to);
}

const char* sortField(FigureOrder order)
{
    switch (order) {
    case FigureOrder::Commission:
        return "commission_rate";
    case FigureOrder::Promotions:
        return "total_auction";
    case FigureOrder::Items:
        return "auction_count";
    case FigureOrder::None:
        break;
    }
    return nullptr;
}

} // namespace

QString FigureOrderWord(FigureOrder order)
{
    switch (order) {
    case FigureOrder::None:
        return QStringLiteral("");
    case FigureOrder::Commission:
        return QStringLiteral("commission");
    case FigureOrder::Promotions:
        return QStringLiteral("promotions");
    case FigureOrder::Items:
        return QStringLiteral("items");
    }
    return {};
}

std::optional<FigureOrder> FigureOrderNamed(const QString& word)
{
    for (const auto order : {FigureOrder::None, FigureOrder::Commission, FigureOrder::Promotions, FigureOrder::Items}) {
        if (word == FigureOrderWord(order))
            return order;
    }
    return std::nullopt;
}

QByteArray EncodeKeyword(const QString& keyword)
{
    return keyword.toUtf8().toPercentEncoding();
}

QByteArray ComposeQueryText(const ShopQuery& query)
{
    QByteArray text;
    if (query.keyword.isEmpty())
        text += "cid=0&";
    else
        text += "keyword=" + EncodeKeyword(query.keyword) + '&';
    if (query.mallOnly)
        text += "only_mall=true&";
    text += QByteArray("start_credit=") + CreditLevels.at(query.lowest) +
            "&end_credit=" + CreditLevels.at(query.highest) + "&pid=";
    text.append(QueryPublisherId.data(), qsizetype(QueryPublisherId.size()));
    appendRange(text, "start_commissionrate", "end_commissionrate", query.commission);
    appendRange(text, "start_totalaction", "end_totalaction", query.promotions);
    appendRange(text, "start_auctioncount", "end_auctioncount", query.items);
    if (const char* field = sortField(query.order))
        text += QByteArray("&sort_field=") + field + "&sort_type=" + (query.ascending ? "asc" : "desc");
    if (query.page > 1)
        text += "&page_no=" + QByteArray::number(query.page);
    return text;
}

} // namespace search
