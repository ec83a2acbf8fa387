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
constexpr int LastLevel = int(search::CreditLevels.size()) - 1;

} // namespace

const QString SearchColumns =
    QStringLiteral("SELECT id, ran, keyword, lowest, highest, mall, host, total, pages, shops, startup FROM searches ");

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
    const QDateTime when = ran ? QDateTime::fromMSecsSinceEpoch(*ran) : QDateTime();
    if (!id || !when.isValid() || !lowest || !highest || !mall || !total || !pages || !shops || !startup)
        return std::nullopt;
    SearchSummary summary;
    summary.id = *id;
    summary.ran = when;
    summary.inputs = {row.value(2).toString(), int(*lowest), int(*highest), *mall == 1, row.value(6).toString()};
    summary.total = *total;
    summary.pages = int(*pages);
    summary.shopCount = int(*shops);
    summary.startup = *startup == 1;
    return summary;
}

std::optional<KeptShop> KeptListedShop(const QSqlQuery& row)
{
    const auto credit = within(row.value(2), 0, LastLevel + 1);
    if (!credit)
        return std::nullopt;
    return KeptShop{row.value(0).toString(), row.value(1).toString(), int(*credit), row.value(3).toString()};
}

} // namespace history
