/*
 * Builds the part of the request that depends on the query: the parameters in one fixed order,
 * each joined by '&', with the keyword percent-encoded so that an '&' typed in it cannot start
 * another parameter.
 */
#include "QueryText.h"

#include "search/CreditLevels.h"
#include "search/PublisherIds.h"

namespace search {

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
    // The length is passed along, so the id need not end in a zero byte.
    text.append(QueryPublisherId.data(), qsizetype(QueryPublisherId.size()));
    if (query.page > 1)
        text += "&page_no=" + QByteArray::number(query.page);
    return text;
}

} // namespace search
