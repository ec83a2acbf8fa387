#include "ToolAddress.h"

namespace search {
namespace {

// The key is meant to be percent-encoded already; anything else in it (a space, "&", a line break)
// is encoded here so that it can neither split the request line nor add a parameter.
QByteArray wireKey(const QByteArray& appKey)
{
    QByteArray key;
    for (const char c : appKey)
        key += c == '%' ? QByteArray(1, c) : QByteArray(1, c).toPercentEncoding();
    return key;
}

} // namespace

ToolAddress::ToolAddress(http::Endpoint endpoint, const QByteArray& appKey)
    : m_endpoint(std::move(endpoint))
{
    const QByteArray key = wireKey(appKey);
    const QByteArray fields = "/apitools/getResult.htm?format=json&method=taobao.taobaoke.shops.get&restId=2&"
                              "api_soure=0&app_key=" +
                              key + "&app_secret=" + key +
                              "&sip_http_method=GET&codeType=PHP&fields=shop_title,click_url,seller_credit,shop_type";
    m_fixedTarget = fields + '&';
    m_figuresTarget = fields + ",user_id,seller_nick,commission_rate,total_auction,auction_count&";
}

} // namespace search
