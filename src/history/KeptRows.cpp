/*
 * Converts kept searches between the database's form and the program's types, and checks what is
 * read back. Rows pass through small range checks into a SearchSummary, while a list of shops is
 * stored as two blobs side by side: ids as fixed-width integers, and what each shop listed as
 * CBOR. Writers and readers agree by position alone, so both sides must change together. A value
 * out of range makes the whole row or blob nullopt, which the history treats as damage.
 */
#include "KeptRows.h"

#include "search/CreditLevels.h"

#include <QCborArray>
#include <QCborStreamWriter>
#include <QCborValue>
#include <QVariant>
#include <QtEndian>

#include <algorithm>

namespace history {
namespace {

// A whole number as SQLite holds it; nullopt for text, a fraction, or nothing.
std::optional<qint64> whole(const QVariant& value)
{
    // The stored type is tested first because toLongLong() would also convert a text such as "12"
    // or round a fraction.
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
    // The outer optional says whether the value is valid, the inner whether there is a figure.
    // With a highest of 10000, NULL gives a valid empty figure, 250 gives 250, and 10001 gives
    // nullopt.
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
// Levels in a search are indexes from 0, so twenty levels end at 19; a shop's credit counts from
// 1, with 0 for none, and so may reach LastLevel + 1.
constexpr int LastLevel = int(search::CreditLevels.size()) - 1;
constexpr int ListedFields = 5; // credit, seller, commission, promotions, items

} // namespace

// KeptSummary reads these by position, id at 0 to ascending at 19, so a column added or moved
// shifts the indexes there. The trailing space lets a caller append its WHERE or ORDER BY.
const QString SearchColumns =
    QStringLiteral("SELECT id, ran, keyword, lowest, highest, mall, host, total, pages, shops, startup, details, "
                   "commission_from, commission_to, promotions_from, promotions_to, items_from, items_to, sort, "
                   "ascending FROM searches ");

QVariant FigureValue(const std::optional<qint64>& value)
{
    // A null variant that still carries the integer type is bound as NULL; a 0 would read back as
    // a real figure.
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
    // A time that is no whole number becomes an invalid QDateTime, so the one validity test below
    // covers it too.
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

QByteArray ShopIdsBlob(const QList<qint64>& ids)
{
    // Eight bytes an id in a fixed byte order, so three ids take 24 bytes and read back the same
    // whatever the machine's own order. The buffer may start uninitialized because the conversion
    // fills all of it.
    QByteArray blob(ids.size() * qsizetype(sizeof(qint64)), Qt::Uninitialized);
    if (!ids.isEmpty())
        qToLittleEndian<qint64>(ids.constData(), ids.size(), blob.data());
    return blob;
}

std::optional<QList<qint64>> ReadShopIds(QByteArrayView blob)
{
    // A length of 20 leaves 4 bytes over and cannot be whole ids; an empty blob is a valid empty
    // list.
    if (blob.size() % qsizetype(sizeof(qint64)) != 0)
        return std::nullopt;
    QList<qint64> ids(blob.size() / qsizetype(sizeof(qint64)));
    if (!ids.isEmpty())
        qFromLittleEndian<qint64>(blob.data(), ids.size(), ids.data());
    if (!std::ranges::all_of(ids, [](qint64 id) { return id > 0; }))
        return std::nullopt;
    return ids;
}

QByteArray ListedBlob(const QList<KeptShop>& shops)
{
    QByteArray blob;
    QCborStreamWriter writer(&blob);
    writer.startArray(quint64(shops.size()));
    for (const KeptShop& shop : shops) {
        writer.startArray(ListedFields);
        writer.append(qint64(shop.credit));
        writer.append(QStringView(shop.nick));
        for (const std::optional<qint64>& value : {shop.commission, shop.promotions, shop.items}) {
            if (value)
                writer.append(*value);
            else
                writer.appendNull();
        }
        writer.endArray();
    }
    writer.endArray();
    return blob;
}

std::optional<QList<KeptShop>> ReadListed(QByteArrayView blob)
{
    QCborParserError error;
    const QCborValue read = QCborValue::fromCbor(blob.data(), blob.size(), &error);
    if (error.error != QCborError::NoError || !read.isArray())
        return std::nullopt;
    QList<KeptShop> shops;
    shops.reserve(std::min<qsizetype>(read.toArray().size(), ShopsReservedAhead));
    for (const QCborValue entry : read.toArray()) {
        const QCborArray fields = entry.toArray();
        if (fields.size() != ListedFields || !fields.at(1).isString())
            return std::nullopt;
        const auto credit = within(fields.at(0).toVariant(), 0, LastLevel + 1);
        const auto commission = figure(fields.at(2).toVariant(), FullCommission);
        const auto promotions = figure(fields.at(3).toVariant(), MaxFigure);
        const auto items = figure(fields.at(4).toVariant(), MaxFigure);
        if (!credit || !commission || !promotions || !items)
            return std::nullopt;
        // Title, link and kind stay empty here; SearchHistory::readListings fills them in from the
        // shops table, pairing ids and entries by index.
        shops.append({{}, {}, int(*credit), {}, fields.at(1).toString(), *commission, *promotions, *items});
    }
    return shops;
}

QString BoundText(const QString& value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

} // namespace history
