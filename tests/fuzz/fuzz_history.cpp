// The history's readers over arbitrary bytes. Before the first 0x1E: an answer, read as the history reads one, and a
// part of a kept list's blobs; what they read, written again, reads back the same. After it: values for a kept search's
// columns, each a type byte (integer, text, real, NULL, blob) and eight bytes, put into a real database as another
// program might have; whatever they are, reading the history back never crashes, and a search read back is one the
// program could write.
#include "history/AnswerShops.h"
#include "history/KeptRows.h"
#include "history/SearchHistory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

const char* const Columns[] = {"searches.lowest",  "searches.highest", "searches.mall",     "searches.total",
                               "searches.pages",   "searches.shops",   "searches.startup",  "searches.ran",
                               "searches.keyword", "listings.first",   "listings.shop_ids", "listings.listed"};

QVariant valueFrom(const char* bytes)
{
    std::int64_t number = 0;
    std::memcpy(&number, bytes + 1, sizeof number);
    switch (std::uint8_t(bytes[0]) % 5) {
    case 0:
        return QVariant(qint64(number));
    case 1:
        return QVariant(QString::fromUtf8(bytes + 1, 8));
    case 2: {
        double real = 0;
        std::memcpy(&real, &number, sizeof real);
        return QVariant(real);
    }
    case 3:
        return QVariant(QMetaType(QMetaType::QString));
    default:
        return QVariant(QByteArray(bytes + 1, 8));
    }
}

// What a search listed, read from a blob as the history reads one, writes the same again.
void readListing(const QByteArray& blob)
{
    const auto listed = history::ReadListed(blob);
    if (listed && history::ReadListed(history::ListedBlob(*listed)) != listed)
        std::abort();
    const auto ids = history::ReadShopIds(blob);
    if (ids && history::ShopIdsBlob(*ids) != blob)
        std::abort();
}

void readAnswer(const QByteArray& answer)
{
    const auto read = history::ReadAnswerShops(answer);
    if (!read)
        return;
    const auto again = history::ReadAnswerShops(history::AnswerText(read->shops, read->total));
    if (!again || again->shops != read->shops)
        std::abort();
}

void readRows(const QByteArray& values)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("history.sqlite"));
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
    for (const QString& aside : QDir(folder.path()).entryList({QStringLiteral("*.broken-*")}))
        QFile::remove(folder.filePath(aside));
    {
        history::SearchHistory kept(path);
        kept.keep({{QStringLiteral("鞋"), 4, 19, false, QStringLiteral("h")},
                   QDateTime::currentDateTime(),
                   2,
                   1,
                   {{QStringLiteral("甲"), QStringLiteral("http://a.test/1"), 3, QStringLiteral("C")},
                    {QStringLiteral("乙"), QStringLiteral("http://a.test/2"), 5, QStringLiteral("B")}}});
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("edit"));
        db.setDatabaseName(path);
        if (db.open()) {
            for (std::size_t i = 0; i < std::size(Columns) && qsizetype(9 * (i + 1)) <= values.size(); ++i) {
                const QString column = QString::fromLatin1(Columns[i]);
                const QString table = column.section(u'.', 0, 0);
                QSqlQuery edit(db);
                edit.prepare(QStringLiteral("UPDATE %1 SET %2 = ?").arg(table, column.section(u'.', 1)));
                edit.addBindValue(valueFrom(values.constData() + 9 * i));
                edit.exec();
            }
            db.close();
        }
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("edit"));
    }
    history::SearchHistory kept(path);
    for (const history::SearchSummary& search : kept.recent()) {
        if (search.inputs.lowest < 0 || search.inputs.lowest > 19 || search.inputs.highest < 0 ||
            search.inputs.highest > 19 || search.shopCount < 0 || search.pages < 0)
            std::abort();
        if (const auto loaded = kept.load(search.id); loaded && loaded->shops.size() != search.shopCount)
            std::abort();
        kept.lastMatching(search.inputs, std::nullopt, search.pages);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = input.indexOf('\x1e');
    readAnswer(split < 0 ? input : input.first(split));
    readListing(split < 0 ? input : input.first(split));
    if (split >= 0)
        readRows(input.sliced(split + 1));
    return 0;
}
