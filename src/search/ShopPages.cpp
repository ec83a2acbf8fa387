#include "ShopPages.h"

#include <QJsonDocument>

#include <algorithm>

namespace search {
namespace {

const QString ResponseKey = QStringLiteral("taobaoke_shops_get_response");
const QString ShopsKey = QStringLiteral("taobaoke_shops");
const QString ShopKey = QStringLiteral("taobaoke_shop");
const QString TotalKey = QStringLiteral("total_results");

// The response of a result text that lists shops; nullopt for anything else (an error answer, no JSON).
std::optional<QJsonObject> responseOf(const QByteArray& text)
{
    const QJsonValue response = QJsonDocument::fromJson(text).object().value(ResponseKey);
    if (!response.isObject())
        return std::nullopt;
    const QJsonValue shops = response.toObject().value(ShopsKey);
    if (!shops.isUndefined() && !shops.toObject().value(ShopKey).isArray())
        return std::nullopt;
    return response.toObject();
}

QJsonArray shopsOf(const QJsonObject& response)
{
    return response.value(ShopsKey).toObject().value(ShopKey).toArray();
}

// What tells one shop from another: its link, else its name and credit.
QString identity(const QJsonObject& shop)
{
    const QString link = shop.value(QLatin1String("click_url")).toString();
    if (!link.isEmpty())
        return QStringLiteral("link:") + link;
    return QStringLiteral("name:") + shop.value(QLatin1String("shop_title")).toString() + u'\n' +
           shop.value(QLatin1String("seller_credit")).toVariant().toString();
}

// total_results as a number, whether the service wrote it as one or as text.
int totalOf(const QJsonObject& response)
{
    const QJsonValue total = response.value(TotalKey);
    return total.isString() ? total.toString().toInt() : total.toInt();
}

QByteArray answerWith(QJsonObject response, const QJsonArray& shops)
{
    QJsonObject list = response.value(ShopsKey).toObject();
    list.insert(ShopKey, shops);
    response.insert(ShopsKey, list);
    return QJsonDocument(QJsonObject{{ResponseKey, response}}).toJson(QJsonDocument::Compact);
}

} // namespace

ShopPages::ShopPages(const QByteArray& firstPage)
{
    const std::optional<QJsonObject> response = responseOf(firstPage);
    if (!response) {
        m_end = PagesEnd::Complete;
        return;
    }
    m_isList = true;
    m_answer = *response;
    const QJsonArray shops = shopsOf(*response);
    add(shops);
    m_pageSize = int(shops.size());
    m_total = std::max(totalOf(*response), listed());
    if (listed() >= m_total)
        m_end = PagesEnd::Complete;
    else if (shops.isEmpty())
        m_end = PagesEnd::EmptyPage;
}

int ShopPages::pageCount() const
{
    if (m_pageSize == 0)
        return 1;
    return std::min(MaxPages, (m_total + m_pageSize - 1) / m_pageSize);
}

PageTaken ShopPages::add(const QJsonArray& shops)
{
    PageTaken taken;
    QJsonArray added;
    for (const QJsonValue shop : shops) {
        if (!shop.isObject())
            continue;
        const QString key = identity(shop.toObject());
        if (m_seen.contains(key)) {
            ++taken.repeats;
            continue;
        }
        m_seen.insert(key);
        m_shops.append(shop);
        added.append(shop);
    }
    taken.added = int(added.size());
    taken.text = answerWith(m_answer, added);
    return taken;
}

std::optional<PageTaken> ShopPages::take(const QByteArray& text)
{
    const std::optional<QJsonObject> response = responseOf(text);
    if (!response || m_end)
        return std::nullopt;
    const QJsonArray shops = shopsOf(*response);
    PageTaken taken = add(shops);
    m_repeats += taken.repeats;
    // Page 1's count holds, whatever a later page says it found.
    if (shops.isEmpty())
        m_end = PagesEnd::EmptyPage;
    else if (taken.added == 0)
        m_end = PagesEnd::OnlyRepeats;
    else if (listed() >= m_total)
        m_end = PagesEnd::Complete;
    else if (m_next >= MaxPages)
        m_end = PagesEnd::PageLimit;
    ++m_next;
    return taken;
}

QByteArray ShopPages::combined() const
{
    return answerWith(m_answer, m_shops);
}

} // namespace search
