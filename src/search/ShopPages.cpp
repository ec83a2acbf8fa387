#include "ShopPages.h"

#include "search/AnswerKeys.h"
#include "search/WrittenJson.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <limits>
#include <tuple>
#include <utility>

namespace search {
namespace {

const QString& ResponseKey = AnswerKeys::Response;
const QString& ShopsKey = AnswerKeys::Shops;
const QString& ShopKey = AnswerKeys::Shop;
const QString& TotalKey = AnswerKeys::Total;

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

// Where the list of shops opens in a result text (its '['), by the text's own structure; -1 where it has none.
qsizetype listOpening(const QByteArray& text)
{
    return ValueAt(text, {"taobaoke_shops_get_response", "taobaoke_shops", "taobaoke_shop"});
}

// Each shop as the page wrote it; as written anew where the page's text cannot be followed.
QList<QByteArray> writtenShops(const QByteArray& text, const QJsonArray& shops)
{
    if (const auto array = ReadWrittenArray(text, listOpening(text)); array && array->elements.size() == shops.size())
        return array->elements;
    QList<QByteArray> written;
    for (const QJsonValue shop : shops)
        written.append(QJsonDocument(QJsonArray{shop}).toJson(QJsonDocument::Compact).sliced(1).chopped(1));
    return written;
}

// The first page's text before and after its list of shops, which frames every answer made of the pages; a page
// whose list cannot be found in its text (it has none when it found nothing) is written anew with an empty one.
std::pair<QByteArray, QByteArray> frameOf(const QByteArray& firstPage, QJsonObject response)
{
    const qsizetype open = listOpening(firstPage);
    if (const auto list = ReadWrittenArray(firstPage, open))
        return {firstPage.first(open + 1), firstPage.sliced(list->close)};
    response.insert(ShopsKey, QJsonObject{{ShopKey, QJsonArray()}});
    const QByteArray written = QJsonDocument(QJsonObject{{ResponseKey, response}}).toJson(QJsonDocument::Compact);
    const qsizetype empty = listOpening(written);
    return {written.first(empty + 1), written.sliced(empty + 1)};
}

// total_results as a number, whether the service wrote it as one or as text; no more than an int holds.
int totalOf(const QJsonObject& response)
{
    const QJsonValue total = response.value(TotalKey);
    const double value = total.isString() ? total.toString().toDouble() : total.toDouble();
    return int(std::clamp(value, 0.0, double(std::numeric_limits<int>::max())));
}

} // namespace

ShopPages::ShopPages(const QByteArray& firstPage, PageTaken* firstRead)
{
    const std::optional<QJsonObject> response = responseOf(firstPage);
    if (!response) {
        m_end = PagesEnd::Complete;
        return;
    }
    m_isList = true;
    const QJsonArray shops = shopsOf(*response);
    PageTaken first = readShops(shops, writtenShops(firstPage, shops));
    first.total = totalOf(*response);
    first.said = response->value(TotalKey);
    first.text = firstPage;
    std::tie(m_head, m_tail) = frameOf(firstPage, *response);
    m_pageSize = int(shops.size());
    m_total = std::max(first.total, int(first.added.size()));
    m_firstHadOthers = first.others > 0;
    add(first);
    if (listed() >= m_total || (!shops.isEmpty() && pageCount() <= 1))
        endAfter(first);
    else if (shops.isEmpty())
        m_end = PagesEnd::EmptyPage;
    if (firstRead)
        *firstRead = std::move(first);
}

int ShopPages::pageCount() const
{
    if (m_pageSize == 0)
        return 1;
    // A list whose entries are none of them shops counts no shop, and is still one page.
    const qint64 pages = std::max<qint64>(1, (qint64(m_total) + m_pageSize - 1) / m_pageSize);
    return int(std::min<qint64>(MaxPages, pages));
}

QByteArray ShopPages::firstAnswer(const QByteArray& firstPage) const
{
    return m_isList && (m_repeats > 0 || m_firstHadOthers) ? combined() : firstPage;
}

PageTaken ShopPages::readShops(const QJsonArray& shops, const QList<QByteArray>& written) const
{
    PageTaken taken;
    taken.shops = int(shops.size());
    QSet<QString> onThisPage;
    for (qsizetype i = 0; i < shops.size(); ++i) {
        if (!shops.at(i).isObject()) {
            ++taken.others;
            continue;
        }
        const QString key = identity(shops.at(i).toObject());
        if (m_seen.contains(key) || onThisPage.contains(key)) {
            ++taken.repeats;
            continue;
        }
        onThisPage.insert(key);
        taken.keys.append(key);
        taken.added.append(written.at(i));
        taken.fields.append(shops.at(i).toObject());
    }
    return taken;
}

// A page whose shops are a small part of its text is held as its shops only: the rest of a large page goes with it.
void ShopPages::add(const PageTaken& page)
{
    qsizetype bytes = 0;
    for (const QByteArray& shop : page.added)
        bytes += shop.size();
    if (bytes * 2 >= page.text.size()) {
        m_shops.append(page.added);
        m_texts.append(page.text);
    } else {
        QByteArray held;
        held.reserve(bytes);
        for (const QByteArray& shop : page.added)
            held += shop;
        m_texts.append(held);
        for (qsizetype at = 0; const QByteArray& shop : page.added) {
            m_shops.append(QByteArray::fromRawData(m_texts.last().constData() + at, shop.size()));
            at += shop.size();
        }
    }
    for (const QString& key : page.keys)
        m_seen.insert(key);
    m_repeats += page.repeats;
    m_serviceTotal = page.total;
}

std::optional<PageTaken> ShopPages::read(const QByteArray& text) const
{
    const std::optional<QJsonObject> response = responseOf(text);
    if (!response || m_end)
        return std::nullopt;
    const QJsonArray shops = shopsOf(*response);
    PageTaken taken = readShops(shops, writtenShops(text, shops));
    taken.total = totalOf(*response);
    taken.said = response->value(TotalKey);
    taken.text = text;
    return taken;
}

void ShopPages::keep(const PageTaken& page)
{
    add(page);
    // Page 1's count says when to stop, whatever a later page says it found; the words say what the last one said.
    if (page.shops == 0)
        m_end = PagesEnd::EmptyPage;
    else if (page.added.isEmpty())
        m_end = PagesEnd::OnlyRepeats;
    else if (m_next >= MaxPages && listed() < m_total)
        m_end = PagesEnd::PageLimit;
    // Every shop is in, or every page the service counts is read and what is missing came as repeats.
    else if (listed() >= m_total || m_next >= pageCount())
        endAfter(page);
    ++m_next;
}

void ShopPages::endAfter(const PageTaken& page)
{
    m_end = page.total == listed() ? PagesEnd::Complete : PagesEnd::CountDiffers;
}

qsizetype ShopPages::heldBytes() const
{
    qsizetype bytes = 0;
    for (const QByteArray& text : m_texts)
        bytes += text.size();
    return bytes;
}

QByteArrayList ShopPages::piecesWith(const QList<QByteArray>& shops) const
{
    static const QByteArray comma(",");
    QByteArrayList pieces;
    pieces.reserve(2 * shops.size() + 2);
    pieces.append(m_head);
    for (qsizetype i = 0; i < shops.size(); ++i) {
        if (i > 0)
            pieces.append(comma);
        pieces.append(shops.at(i));
    }
    pieces.append(m_tail);
    return pieces;
}

SearchFailure NoListFailure(const QByteArray& text, const QString& toolHost)
{
    const QJsonValue error = QJsonDocument::fromJson(text).object().value(QLatin1String("error_response"));
    if (!error.isObject())
        return {FailureCause::NoShopList, toolHost};
    const QJsonObject fields = error.toObject();
    const QJsonValue code = fields.value(QLatin1String("code"));
    SearchFailure failure{FailureCause::ServiceError, toolHost};
    failure.status = code.isString() ? code.toString().toInt() : code.toInt();
    failure.message = fields.value(QLatin1String("msg")).toString();
    failure.serviceWords = fields.value(QLatin1String("sub_msg")).toString();
    return failure;
}

void ReadFirstPage(SearchOutcome& outcome)
{
    outcome.pages = std::make_shared<ShopPages>(outcome.text);
    outcome.text = outcome.pages->firstAnswer(outcome.text);
}

} // namespace search
