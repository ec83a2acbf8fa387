#include "KeptRows.h"

#include "search/CreditLevels.h"

#include <QVariant>

namespace history {
namespace {

// A whole number as SQLite holds it; nullopt for text, a fraction, or nothing.
std::optional<qint64> whole(const QVariant& value)
{
    if (value.typeId() != QMetaType::LongLong && value.typeId() != QMetaType::Int)
        return std::nullopt;
    return value.toLongLong();
}

std::optional<qint64> within(const QVariant& value, qint64 lowest, qint64 highest)
{
    const std::optional<qint64> number = whole(value);
    return number && *number >= lowest && *number <= highest ? number : std::nullopt;
}

constexpr qint64 MaxCount = std::numeric_limits<int>::max();
constexpr qint64 MaxFigure = 1'000'000'000'000'000;
constexpr qint64 FullCommission = 10000; // 100 %, in hundredths of a percent

// An optional figure: NULL for none; nullopt inside for a value this program could never have written.
std::optional<std::optional<qint64>> figure(const QVariant& value, qint64 highest)
{
    if (value.isNull())
        return std::optional<qint64>();
    const std::optional<qint64> number = within(value, 0, highest);
    return number ? std::optional(number) : std::nullopt;
}

std::optional<search::FigureRange> range(const QVariant& from, const QVariant& to, qint64 highest)
{
    const auto start = figure(from, highest);
    const auto end = figure(to, highest);
    if (!start || !end)
        return std::nullopt;
    return search::FigureRange{*start, *end};
}

std::optional<search::FigureOrder> orderOf(const QVariant& value)
{
    return value.typeId() == QMetaType::QString ? search::FigureOrderNamed(value.toString()) : std::nullopt;
}
constexpr int LastLevel = int(search::CreditLevels.size()) - 1;

} // namespace

const QString SearchColumns =
    QStringLiteral("SELECT id, ran, keyword, lowest, highest, mall, host, total, pages, shops, startup, details, "
                   "commission_from, commission_to, promotions_from, promotions_to, items_from, items_to, sort, "
                   "ascending FROM searches ");

const QString ListedColumns = QStringLiteral("SELECT shops.title, shops.link, listed.credit, shops.kind, listed.nick, "
                                             "listed.commission, listed.promotions, listed.items FROM listed ");

QVariant FigureValue(const std::optional<qint64>& value)
{
    return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::LongLong));
}

std::optional<SearchSummary> KeptSummary(const QSqlQuery& row)
{
    const auto id = whole(row.value(0));
    const auto ran = whole(row.value(1));
    const auto lowest = within(row.value(3), 0, LastLevel);
    const auto highest = within(row.value(4), 0, LastLevel);
    const auto mall = within(row.value(5), 0, 1);
    const auto total = within(row.value(7), 0, std::numeric_limits<qint64>::max());
    const auto pages = within(row.value(8), 0, MaxCount);
    const auto shops = within(row.value(9), 0, MaxCount);
    const auto startup = within(row.value(10), 0, 1);
    const auto details = within(row.value(11), 0, 1);
    const auto commission = range(row.value(12), row.value(13), FullCommission);
    const auto promotions = range(row.value(14), row.value(15), MaxFigure);
    const auto items = range(row.value(16), row.value(17), MaxFigure);
    const auto order = orderOf(row.value(18));
    const auto ascending = within(row.value(19), 0, 1);
    const QDateTime when = ran ? QDateTime::fromMSecsSinceEpoch(*ran) : QDateTime();
    if (!id || !when.isValid() || !lowest || !highest || !mall || !total || !pages || !shops || !startup || !details ||
        !commission || !promotions || !items || !order || !ascending)
        return std::nullopt;
    SearchSummary summary;
    summary.id = *id;
    summary.ran = when;
    summary.inputs = {row.value(2).toString(), int(*lowest), int(*highest), *mall == 1, row.value(6).toString(),
                      *details == 1,           *commission,  *promotions,   *items,     *order,
                      *ascending == 1};
    summary.total = *total;
    summary.pages = int(*pages);
    summary.shopCount = int(*shops);
    summary.startup = *startup == 1;
    return summary;
}

std::optional<KeptShop> KeptListedShop(const QSqlQuery& row)
{
    const auto credit = within(row.value(2), 0, LastLevel + 1);
    const auto commission = figure(row.value(5), FullCommission);
    const auto promotions = figure(row.value(6), MaxFigure);
    const auto items = figure(row.value(7), MaxFigure);
    if (!credit || !commission || !promotions || !items)
        return std::nullopt;
    return KeptShop{row.value(0).toString(),
                    row.value(1).toString(),
                    int(*credit),
                    row.value(3).toString(),
                    row.value(4).toString(),
                    *commission,
                    *promotions,
                    *items};
}

QString BoundText(const QString& value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

} // namespace history
