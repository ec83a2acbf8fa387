/*
 * Reads the figure inputs out of a JSON object into a query, and copies them from one query to
 * another. Each range is built from two ends that are checked and scaled to whole numbers on their
 * own, and one refused value makes the whole reading fail instead of being skipped.
 */
#include "FigureInputs.h"

#include <cmath>

namespace run {
namespace {

// An end of a range: a number within [0, highest], `unit` of them to the service's one; nullopt inside for none.
std::optional<std::optional<qint64>> rangeEnd(const QJsonObject& inputs, const QString& name, double unit,
                                              double highest)
{
    // The outer optional is empty for a refused value, the inner one for an open end; a missing
    // value and a JSON null both count as open.
    const QJsonValue value = inputs.value(name);
    if (value.isUndefined() || value.isNull())
        return std::optional<qint64>();
    const double number = value.toDouble(-1);
    const double scaled = number * unit;
    // With a unit of 100, 12.34 lands on 1234 within the tolerance, while 12.345 gives 1234.5 and
    // is refused.
    if (!value.isDouble() || !std::isfinite(number) || number < 0 || number > highest ||
        std::abs(scaled - std::round(scaled)) > 1e-6)
        return std::nullopt;
    // 0.29 * 100 comes out just under 29 in binary, so a plain cast would give 28.
    return std::optional<qint64>(std::llround(scaled));
}

std::optional<search::FigureRange> range(const QJsonObject& inputs, const QString& name, double unit, double highest)
{
    const auto from = rangeEnd(inputs, name + QLatin1String("From"), unit, highest);
    const auto to = rangeEnd(inputs, name + QLatin1String("To"), unit, highest);
    if (!from || !to)
        return std::nullopt;
    search::FigureRange range{*from, *to};
    // Ends given the wrong way round are put in order, not refused: 30 to 10 becomes 10 to 30.
    if (range.from && range.to && *range.to < *range.from)
        std::swap(range.from, range.to);
    return range;
}

} // namespace

std::optional<search::ShopQuery> FiguresAsked(const QJsonObject& inputs)
{
    constexpr double MostOfACount = 1e12;
    const auto commission = range(inputs, QStringLiteral("commission"), 100, 100);
    const auto promotions = range(inputs, QStringLiteral("promotions"), 1, MostOfACount);
    const auto items = range(inputs, QStringLiteral("items"), 1, MostOfACount);
    const QJsonValue orderWord = inputs.value(QStringLiteral("order"));
    // Only a missing order means none; a JSON null is refused here, unlike at a range's end.
    const auto order = orderWord.isUndefined() ? std::optional(search::FigureOrder::None)
                       : orderWord.isString()  ? search::FigureOrderNamed(orderWord.toString())
                                               : std::nullopt;
    if (!commission || !promotions || !items || !order)
        return std::nullopt;
    search::ShopQuery query;
    query.details = inputs.value(QStringLiteral("details")).toBool();
    query.commission = *commission;
    query.promotions = *promotions;
    query.items = *items;
    query.order = *order;
    query.ascending = query.order != search::FigureOrder::None && inputs.value(QStringLiteral("ascending")).toBool();
    return query;
}

void ApplyFigures(search::ShopQuery& into, const search::ShopQuery& from)
{
    // Details already asked for stay on; every other figure is overwritten, even by an open range.
    into.details = into.details || from.details;
    into.commission = from.commission;
    into.promotions = from.promotions;
    into.items = from.items;
    into.order = from.order;
    into.ascending = from.ascending;
}

} // namespace run
