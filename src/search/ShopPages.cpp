#include "ShopPages.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cctype>
#include <tuple>
#include <utility>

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

// Where the list of shops opens in a result text (its '['); -1 where it is not found.
qsizetype listOpening(const QByteArray& text)
{
    static const QByteArray key = "\"taobaoke_shop\"";
    const auto skipSpace = [&](qsizetype at) {
        while (at < text.size() && std::isspace(uchar(text.at(at))))
            ++at;
        return at;
    };
    qsizetype at = text.indexOf(key);
    if (at < 0 || (at = skipSpace(at + key.size())) >= text.size() || text.at(at) != ':')
        return -1;
    at = skipSpace(at + 1);
    return at < text.size() && text.at(at) == '[' ? at : -1;
}

// The elements of the JSON array that opens at `open`, each as it is written, and where the array closes (its
// ']'); nullopt where the text is no array there. Only strings and nesting are followed: the text has been read as
// JSON already.
struct WrittenArray
{
    QList<QByteArray> elements;
    qsizetype close = -1;
};

std::optional<WrittenArray> writtenArray(const QByteArray& text, qsizetype open)
{
    WrittenArray array;
    int depth = 0;
    bool inString = false;
    qsizetype start = -1;
    const auto endElement = [&](qsizetype end) {
        array.elements.append(text.sliced(start, end - start).trimmed());
        start = -1;
    };
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        const char c = text.at(i);
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (start < 0 && depth == 0 && !std::isspace(uchar(c)) && c != ']') {
            if (c == ',')
                return std::nullopt;
            start = i;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if ((c == '}' || c == ']') && depth > 0) {
            --depth;
        } else if (c == ']' || (c == ',' && depth == 0)) {
            if (start >= 0)
                endElement(i);
            if (c == ']') {
                array.close = i;
                return array;
            }
        }
    }
    return std::nullopt;
}

// Each shop as the page wrote it; as written anew where the page's text cannot be followed.
QList<QByteArray> writtenShops(const QByteArray& text, const QJsonArray& shops)
{
    const qsizetype open = listOpening(text);
    if (open >= 0) {
        if (const auto array = writtenArray(text, open); array && array->elements.size() == shops.size())
            return array->elements;
    }
    QList<QByteArray> written;
    for (const QJsonValue shop : shops)
        written.append(QJsonDocument(QJsonArray{shop}).toJson(QJsonDocument::Compact).sliced(1).chopped(1));
    return written;
}

// The first page's text before and after its list of shops, which frames every answer made of the pages; a page
// whose list cannot be found in its text (it has none when it found nothing) is written anew with an empty one.
std::pair<QByteArray, QByteArray> frameOf(const QByteArray& firstPage, QJsonObject response)
{
    if (const qsizetype open = listOpening(firstPage); open >= 0) {
        if (const auto list = writtenArray(firstPage, open))
            return {firstPage.first(open + 1), firstPage.sliced(list->close)};
    }
    response.insert(ShopsKey, QJsonObject{{ShopKey, QJsonArray()}});
    const QByteArray written = QJsonDocument(QJsonObject{{ResponseKey, response}}).toJson(QJsonDocument::Compact);
    const qsizetype empty = listOpening(written);
    return {written.first(empty + 1), written.sliced(empty + 1)};
}

// total_results as a number, whether the service wrote it as one or as text.
int totalOf(const QJsonObject& response)
{
    const QJsonValue total = response.value(TotalKey);
    return total.isString() ? total.toString().toInt() : total.toInt();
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
    const QJsonArray shops = shopsOf(*response);
    add(shops, writtenShops(firstPage, shops));
    std::tie(m_head, m_tail) = frameOf(firstPage, *response);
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

PageTaken ShopPages::add(const QJsonArray& shops, const QList<QByteArray>& written)
{
    PageTaken taken;
    for (qsizetype i = 0; i < shops.size(); ++i) {
        if (!shops.at(i).isObject())
            continue;
        const QString key = identity(shops.at(i).toObject());
        if (m_seen.contains(key)) {
            ++taken.repeats;
            continue;
        }
        m_seen.insert(key);
        m_shops.append(written.at(i));
        taken.added.append(written.at(i));
    }
    return taken;
}

std::optional<PageTaken> ShopPages::take(const QByteArray& text)
{
    const std::optional<QJsonObject> response = responseOf(text);
    if (!response || m_end)
        return std::nullopt;
    const QJsonArray shops = shopsOf(*response);
    PageTaken taken = add(shops, writtenShops(text, shops));
    m_repeats += taken.repeats;
    // Page 1's count holds, whatever a later page says it found.
    if (shops.isEmpty())
        m_end = PagesEnd::EmptyPage;
    else if (taken.added.isEmpty())
        m_end = PagesEnd::OnlyRepeats;
    else if (listed() >= m_total)
        m_end = PagesEnd::Complete;
    else if (m_next >= MaxPages)
        m_end = PagesEnd::PageLimit;
    ++m_next;
    return taken;
}

QByteArray ShopPages::answerWith(const QList<QByteArray>& shops) const
{
    qsizetype size = m_head.size() + m_tail.size() + shops.size();
    for (const QByteArray& shop : shops)
        size += shop.size();
    QByteArray answer;
    answer.reserve(size);
    answer += m_head;
    for (qsizetype i = 0; i < shops.size(); ++i) {
        if (i > 0)
            answer += ',';
        answer += shops.at(i);
    }
    answer += m_tail;
    return answer;
}

} // namespace search
