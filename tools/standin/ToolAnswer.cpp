/*
 * Turns a shop query into the HTML page that carries its JSON result. The query is checked first,
 * and a bad one becomes an error object; otherwise the shops are filtered, counted and cut to one
 * page. Results and errors go through the same wrapper, so a client unpacks both alike and tells
 * them apart by the outermost key.
 */
#include "ToolAnswer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QJsonObject errorResponse(int code, const QString& message)
{
    return {{QStringLiteral("error_response"),
             QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("msg"), message}}}};
}

// The credit names the tool understands, 1heart ... 5goldencrown, as levels 1-20.
int levelOf(const QString& name)
{
    static const QStringList kinds = {QStringLiteral("heart"), QStringLiteral("diamond"), QStringLiteral("crown"),
                                      QStringLiteral("goldencrown")};
    // The size check comes first, so at(0) is never read from an empty name.
    if (name.size() < 2 || name.at(0) < u'1' || name.at(0) > u'5')
        return 0;
    const auto kind = kinds.indexOf(name.mid(1));
    // "2crown" is kind 2, so 2 * 5 + 2 = 12. An unknown name gives 0, below every real level.
    return kind < 0 ? 0 : int(kind) * 5 + name.at(0).digitValue();
}

QJsonObject shopQueryResult(const QUrlQuery& query, const QList<FixtureShop>& shops, int pageSize)
{
    const auto value = [&](const char* key) {
        // Fully decoded, so that a percent-encoded Chinese keyword can match the titles.
        return query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
    };
    // The first check that fails decides the error, so a query wrong in several ways reports only
    // one.
    if (value("method") != QStringLiteral("taobao.taobaoke.shops.get"))
        return errorResponse(22, QStringLiteral("Invalid method"));
    if (value("format") != QStringLiteral("json"))
        return errorResponse(23, QStringLiteral("Invalid format"));
    if (value("app_key").isEmpty())
        return errorResponse(29, QStringLiteral("Invalid app Key"));

    const QString keyword = value("keyword");
    const bool mallOnly = value("only_mall") == QStringLiteral("true");
    // A missing bound leaves its end open. A name levelOf does not know gives 0, which as the
    // lowest shuts nothing out and as the highest shuts out levels 1-20.
    const int lowest = query.hasQueryItem(QStringLiteral("start_credit")) ? levelOf(value("start_credit")) : 1;
    const int highest = query.hasQueryItem(QStringLiteral("end_credit")) ? levelOf(value("end_credit")) : 20;
    const QString pid = value("pid");
    const int page = query.hasQueryItem(QStringLiteral("page_no")) ? value("page_no").toInt() : 1;
    // Page 2 at 40 a page starts at position 40 and ends at 79. Page 0, or text that is no number,
    // starts at -40 and lists nothing, though the total is still counted.
    const qsizetype first = qsizetype(page - 1) * pageSize;

    QJsonArray listed;
    qsizetype total = 0;
    for (const FixtureShop& shop : shops) {
        // An empty keyword is contained in every title, so it filters nothing.
        if ((mallOnly && !shop.mall) || shop.level < lowest || shop.level > highest || !shop.title.contains(keyword))
            continue;
        // Counts matches on other pages too, which is why the loop goes on after the page is full.
        const qsizetype position = total++;
        if (position < first || position >= first + pageSize)
            continue;
        listed.append(QJsonObject{
            {QStringLiteral("shop_title"), shop.title},
            {QStringLiteral("click_url"),
             QStringLiteral("http://s.click.taobao.com/t?e=%1&pid=mm_%2_0_0").arg(shop.clickToken, pid)},
            {QStringLiteral("seller_credit"), QString::number(shop.level)},
            {QStringLiteral("shop_type"), shop.mall ? QStringLiteral("B") : QStringLiteral("C")},
        });
    }
    return {{QStringLiteral("taobaoke_shops_get_response"),
             QJsonObject{{QStringLiteral("taobaoke_shops"), QJsonObject{{QStringLiteral("taobaoke_shop"), listed}}},
                         {QStringLiteral("total_results"), total}}}};
}

} // namespace

namespace {

// The tool's page around a result, its JSON escaped as the tool escapes it.
QByteArray toolPage(const QJsonObject& result)
{
    QByteArray json = QJsonDocument(result).toJson(QJsonDocument::Compact);
    // No replacement brings in a character that a later one looks for, so nothing is escaped
    // twice.
    json.replace("<", "&lt;").replace(">", "&gt;").replace("\"", "&quot;");
    return "<html><head><meta charset=\"utf-8\"></head><body><textarea id=\"result\">^|^" + json +
           "^|^</textarea></body></html>\n";
}

} // namespace

QByteArray AnswerShopQuery(const QUrlQuery& query, const QList<FixtureShop>& shops, int pageSize)
{
    return toolPage(shopQueryResult(query, shops, pageSize));
}

QByteArray AnswerCallLimited()
{
    return toolPage(errorResponse(7, QStringLiteral("App Call Limited")));
}
