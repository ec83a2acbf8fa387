/*
 * Turns one query into the page the test tool would show: the query is checked, the shops are
 * filtered, sorted and cut to one page, and the result goes as JSON into HTML. Errors take the
 * same way out, as JSON in the same page, so the caller gets a body and no separate sign of
 * failure. Filters and sorting use a shop's real figures; the odd forms come in only when the
 * fields of a listed shop are written.
 */
#include "ToolAnswer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

QJsonObject errorResponse(int code, const QString& message)
{
    return {{QStringLiteral("error_response"),
             QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("msg"), message}}}};
}

// The credit names the tool understands, 1heart ... 5goldencrown, as levels 1-20.
int levelOf(const QString& name)
{
    // The order is the rank: a kind's index times five, plus the digit, is the level, so 3diamond
    // is 1 * 5 + 3 = 8 and 5goldencrown is 3 * 5 + 5 = 20.
    static const QStringList kinds = {QStringLiteral("heart"), QStringLiteral("diamond"), QStringLiteral("crown"),
                                      QStringLiteral("goldencrown")};
    // Any other text gives 0, below the lowest level: as start_credit it shuts no shop out, as
    // end_credit it lets none through.
    if (name.size() < 2 || name.at(0) < u'1' || name.at(0) > u'5')
        return 0;
    const auto kind = kinds.indexOf(name.mid(1));
    return kind < 0 ? 0 : int(kind) * 5 + name.at(0).digitValue();
}

// The forms of a figure that makes no sense; the last leaves it out.
QJsonValue oddFigure(int form)
{
    switch (form) {
    case 0:
        return QStringLiteral("很多");
    case 1:
        return QStringLiteral("");
    case 2:
        return -5;
    case 3:
        // Beyond the range of a double, which ends near 1.8e308.
        return QStringLiteral("1e400");
    case 4:
        return QJsonValue::Null;
    default:
        // shopFields() skips an undefined value, so even the field's name is absent, while the
        // null above is written out.
        return QJsonValue::Undefined;
    }
}

// A shop's fields as the query's `fields` names them (the four of the shop search where it names none).
QJsonObject shopFields(const FixtureShop& shop, const QStringList& fields, const QString& pid)
{
    // A shop's one odd form serves all three of its figures; its other fields stay well formed.
    const auto figure = [&](const QJsonValue& value) {
        return shop.oddFigures < 0 ? value : oddFigure(shop.oddFigures);
    };
    const QList<std::pair<QString, QJsonValue>> all = {
        {QStringLiteral("shop_title"), shop.title},
        {QStringLiteral("click_url"),
         QStringLiteral("http://s.click.taobao.com/t?e=%1&pid=mm_%2_0_0").arg(shop.clickToken, pid)},
        {QStringLiteral("seller_credit"), QString::number(shop.level)},
        {QStringLiteral("shop_type"), shop.mall ? QStringLiteral("B") : QStringLiteral("C")},
        {QStringLiteral("user_id"), shop.userId},
        {QStringLiteral("seller_nick"), shop.nick},
        // As the affiliate methods write it: "1234.00" stands for 12.34 %.
        {QStringLiteral("commission_rate"), figure(QString::number(shop.commission) + QStringLiteral(".00"))},
        {QStringLiteral("total_auction"), figure(QString::number(shop.promotions))},
        {QStringLiteral("auction_count"), figure(QString::number(shop.items))},
    };
    QJsonObject fieldsAnswered;
    for (const auto& [name, value] : all) {
        if (fields.contains(name) && !value.isUndefined())
            fieldsAnswered.insert(name, value);
    }
    return fieldsAnswered;
}

// A range of a figure from the query's start and end parameters; a shop passes where it is within both that are set.
bool within(const QUrlQuery& query, const char* start, const char* end, qint64 value)
{
    const QString from = query.queryItemValue(QString::fromLatin1(start));
    const QString to = query.queryItemValue(QString::fromLatin1(end));
    return (from.isEmpty() || value >= from.toLongLong()) && (to.isEmpty() || value <= to.toLongLong());
}

bool passesRanges(const QUrlQuery& query, const FixtureShop& shop)
{
    // The bounds are in the fixture's own units, so start_commissionrate=1234 means 12.34 %.
    // Promotions are filtered under the spelling totalaction but answered and sorted as
    // total_auction.
    return within(query, "start_commissionrate", "end_commissionrate", shop.commission) &&
           within(query, "start_totalaction", "end_totalaction", shop.promotions) &&
           within(query, "start_auctioncount", "end_auctioncount", shop.items);
}

// The list in the order sort_field and sort_type ask for, the fixture's order among equals; as it is without them.
void orderShops(const QUrlQuery& query, QList<const FixtureShop*>& found)
{
    const QString field = query.queryItemValue(QStringLiteral("sort_field"));
    const auto key = [&](const FixtureShop* shop) -> qint64 {
        if (field == QLatin1String("commission_rate"))
            return shop->commission;
        if (field == QLatin1String("total_auction"))
            return shop->promotions;
        // Stands for auction_count alone: the check below returns for any unknown field before the
        // sort calls this.
        return shop->items;
    };
    if (field != QLatin1String("commission_rate") && field != QLatin1String("total_auction") &&
        field != QLatin1String("auction_count"))
        return;
    // Whatever is not asc, a missing sort_type included, sorts from the highest down.
    const bool ascending = query.queryItemValue(QStringLiteral("sort_type")) == QLatin1String("asc");
    std::stable_sort(found.begin(), found.end(), [&](const FixtureShop* a, const FixtureShop* b) {
        // Descending swaps the comparison instead of negating it, because the sort needs equal
        // keys to compare false both ways.
        return ascending ? key(a) < key(b) : key(a) > key(b);
    });
}

QJsonObject shopQueryResult(const QUrlQuery& query, const QList<FixtureShop>& shops, int pageSize)
{
    const auto value = [&](const char* key) {
        return query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
    };
    // The first check that fails gives the whole answer: a wrong method without a key gets 22, not
    // 29. The key only has to be there; its value is not compared.
    if (value("method") != QStringLiteral("taobao.taobaoke.shops.get"))
        return errorResponse(22, QStringLiteral("Invalid method"));
    if (value("format") != QStringLiteral("json"))
        return errorResponse(23, QStringLiteral("Invalid format"));
    if (value("app_key").isEmpty())
        return errorResponse(29, QStringLiteral("Invalid app Key"));

    const QString keyword = value("keyword");
    const bool mallOnly = value("only_mall") == QStringLiteral("true");
    const int lowest = query.hasQueryItem(QStringLiteral("start_credit")) ? levelOf(value("start_credit")) : 1;
    const int highest = query.hasQueryItem(QStringLiteral("end_credit")) ? levelOf(value("end_credit")) : 20;
    const QString pid = value("pid");
    const int page = query.hasQueryItem(QStringLiteral("page_no")) ? value("page_no").toInt() : 1;
    const qsizetype first = qsizetype(page - 1) * pageSize;

    // Names are matched exactly and not trimmed, so a space after a comma makes a name unknown,
    // and unknown names are left out without an error.
    QStringList fields = value("fields").split(u',', Qt::SkipEmptyParts);
    if (fields.isEmpty())
        fields = {QStringLiteral("shop_title"), QStringLiteral("click_url"), QStringLiteral("seller_credit"),
                  QStringLiteral("shop_type")};

    // Pointers into the caller's list, which must stay unchanged until the fields are written
    // below.
    QList<const FixtureShop*> found;
    for (const FixtureShop& shop : shops) {
        if ((mallOnly && !shop.mall) || shop.level < lowest || shop.level > highest || !shop.title.contains(keyword) ||
            !passesRanges(query, shop))
            continue;
        found.append(&shop);
    }
    // Sorted before the page is cut, so that the pages are slices of one order and no shop appears
    // on two of them.
    orderShops(query, found);
    QJsonArray listed;
    // With 95 shops found at 40 a page, page 3 lists positions 80 to 94 and page 4 lists nothing,
    // while total_results stays 95.
    for (qsizetype position = first; position < std::min(found.size(), first + pageSize); ++position)
        listed.append(shopFields(*found.at(position), fields, pid));
    return {{QStringLiteral("taobaoke_shops_get_response"),
             QJsonObject{{QStringLiteral("taobaoke_shops"), QJsonObject{{QStringLiteral("taobaoke_shop"), listed}}},
                         {QStringLiteral("total_results"), found.size()}}}};
}

} // namespace

namespace {

// The tool's page around a result, its JSON escaped as the tool escapes it.
QByteArray toolPage(const QJsonObject& result)
{
    QByteArray json = QJsonDocument(result).toJson(QJsonDocument::Compact);
    json.replace("<", "&lt;").replace(">", "&gt;").replace("\"", "&quot;");
    return "<html><head><meta charset=\"utf-8\"></head><body><textarea id=\"result\">^|^" + json +
           "^|^</textarea></body></html>\n";
}

} // namespace

QByteArray AnswerShopQuery(const QUrlQuery& query, const QList<FixtureShop>& shops, int pageSize)
{
    // The server keeps this body by request target and gives it out again, so it must depend on
    // nothing but these arguments.
    return toolPage(shopQueryResult(query, shops, pageSize));
}

QByteArray AnswerCallLimited()
{
    // Never empty, which matters to the server: it takes an empty body as one still to be made
    // from the query.
    return toolPage(errorResponse(7, QStringLiteral("App Call Limited")));
}
