/*
 * Checks a search history kept in a real SQLite file, and the pure functions beside it that read
 * answers, write them and compare two lists of shops. Helpers build searches with known titles,
 * links and counts. The tests keep these through SearchHistory and read them back from the same
 * object, from a reopened one or from the raw file. Where damage, a lock or another program is
 * wanted, a second named QSqlDatabase connection opens the same path. trouble() hands out a
 * trouble once, so a test that checks several of its fields stores the result first.
 */
#include "history/AnswerShops.h"
#include "history/KeptRows.h"
#include "history/SearchHistory.h"
#include "history/ShopChanges.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

// Lets QTest carry this type in a data column and QFETCH it again, as the commission rows at the
// end do. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<qint64>)

using history::HistoryTrouble;
using history::KeptSearch;
using history::KeptShop;
using history::SearchHistory;

namespace {

// The inputs searchOf uses unless told otherwise. Searches built with them count as the same
// search, so lastMatching finds one from another; a test that wants a different search changes a
// copy or writes its own inputs.
const history::SearchInputs Shoes{QStringLiteral("鞋"), 4, 19, false, QStringLiteral("127.0.0.1:8080")};

QList<KeptShop> shops(const QString& prefix, int count, int credit = 3)
{
    QList<KeptShop> made;
    for (int i = 0; i < count; ++i)
        made.append({prefix + QString::number(i), QStringLiteral("http://a.test/%1%2").arg(prefix).arg(i), credit,
                     i % 3 ? QStringLiteral("C") : QStringLiteral("B")});
    return made;
}

// The total is the number of shops listed and the pages read are 1, so such a search has read all
// it was told of. A test of a longer result has to raise the total itself.
KeptSearch searchOf(const QList<KeptShop>& listed, history::SearchInputs inputs = Shoes)
{
    return {std::move(inputs), QDateTime::currentDateTime(), listed.size(), 1, listed};
}

// Shortens lastMatching to the id, so that a result can be compared with an id from keep, or with
// nullopt where nothing matches. The default of 0 for pagesRead asks for no least number of pages.
std::optional<qint64> lastId(SearchHistory& kept, const history::SearchInputs& inputs,
                             std::optional<qint64> before = std::nullopt, int pagesRead = 0)
{
    const auto found = kept.lastMatching(inputs, before, pagesRead);
    return found ? std::optional(found->id) : std::nullopt;
}

// Keeps the order of the list, so comparing titles also checks the order in which shops were
// stored.
QStringList titles(const QList<KeptShop>& listed)
{
    QStringList found;
    for (const KeptShop& shop : listed)
        found.append(shop.title);
    return found;
}

} // namespace

// QTest runs the private slots as tests, except init, which it calls before each test and each
// data row, and those ending in _data, which fill the table for the test of the same name.
class TestSearchHistory : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void keepsASearchAndItsLaterPages();
    void keepsToItsBounds_data();
    void keepsToItsBounds();
    void setsAsideAFileItCannotRead_data();
    void setsAsideAFileItCannotRead();
    void bringsAnEarlierFormatForward_data();
    void bringsAnEarlierFormatForward();
    void tellsSearchesApartByTheirFigures();
    void leavesALaterFormatAlone();
    void setsAsideRowsItCouldNeverHaveWritten_data();
    void setsAsideRowsItCouldNeverHaveWritten();
    void leavesAloneWhatOthersCanChange();
    void writesNothingThroughALink();
    void saysOnceThatItCannotWrite();
    void losesNothingToASecondWriter();
    void losesNothingToASecondMaker();
    void readsWhileAnotherProgramWrites();
    void forgets();
    void keepsMarksByTheShop();
    void leavesOutMarksItCouldNeverHaveWritten();
    void forgetsFromTheJournalToo();
    void keepsItsJournalWithinItsBound();
    void comparesWithTheLastSearch_data();
    void comparesWithTheLastSearch();
    void writesAndReadsTheAnswersShape();
    void keepsTheTotalsItCanReadBack_data();
    void keepsTheTotalsItCanReadBack();
    void marksACommissionThatRose();
    void readsTheFiguresThatMakeSense_data();
    void readsTheFiguresThatMakeSense();

private:
    // The folder "quendrix" is not made by init. The history has to make it on first use, and a
    // test that puts something there beforehand must call mkpath first.
    QString path() const { return m_dir->filePath(QStringLiteral("quendrix/history.sqlite")); }

    // Held by pointer so that init can replace it; the folder and the files in it are removed when
    // the old QTemporaryDir is destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Gives each test and each data row an empty folder, so ids, bounds and leftover files from one
// run cannot reach the next.
void TestSearchHistory::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Builds up five searches in one history and checks them as it goes. The later questions to
// lastMatching depend on what was done to the first search earlier, so the order of the steps
// matters.
void TestSearchHistory::keepsASearchAndItsLaterPages()
{
    SearchHistory kept(path());
    const auto first = kept.keep(searchOf(shops(QStringLiteral("a"), 3)));
    QVERIFY(first);
    KeptSearch other = searchOf(shops(QStringLiteral("b"), 2), {QStringLiteral("包"), 1, 19, true, Shoes.host});
    other.total = 90;
    const auto second = kept.keep(other);
    QVERIFY(second);
    // The shops are added to those there, while the total and the pages replace the old values: 3
    // shops become 5, the total goes from 3 to 120 and the pages from 1 to 2. Adding to an older
    // search does not move it ahead of a newer one in recent().
    QVERIFY(kept.append(*first, shops(QStringLiteral("c"), 2), 120, 2));

    const QList<history::SearchSummary> recent = kept.recent();
    QCOMPARE(recent.size(), 2);
    QCOMPARE(recent.at(0).id, *second); // newest first
    QCOMPARE(recent.at(0).inputs, other.inputs);
    QCOMPARE(recent.at(0).total, 90);
    QCOMPARE(recent.at(1).shopCount, 5);
    QCOMPARE(recent.at(1).pages, 2);

    const std::optional<KeptSearch> loaded = kept.load(*first);
    QVERIFY(loaded);
    QCOMPARE(titles(loaded->shops), (QStringList{QStringLiteral("a0"), QStringLiteral("a1"), QStringLiteral("a2"),
                                                 QStringLiteral("c0"), QStringLiteral("c1")}));
    QCOMPARE(loaded->shops.at(1).link, QStringLiteral("http://a.test/a1"));
    QCOMPARE(loaded->shops.at(1).kind, QStringLiteral("C"));
    QCOMPARE(loaded->total, 120);

    // A search of every category (no keyword) with a shop of no link is kept as any other.
    const history::SearchInputs every{QString(), 4, 19, false, Shoes.host};
    const auto all = kept.keep(searchOf({{QStringLiteral("无链接"), QString(), 0, QString()}}, every));
    QVERIFY(all);
    QCOMPARE(lastId(kept, {QStringLiteral(""), 4, 19, false, Shoes.host}), all);
    QCOMPARE(kept.load(*all)->shops.size(), 1);
    // A shop an answer lists twice is found the second time as the one just added.
    const KeptShop same = shops(QStringLiteral("d"), 1).first();
    const auto twice = kept.keep(searchOf({same, same}, every));
    QVERIFY(twice);
    QCOMPARE(kept.load(*twice)->shops, (QList<KeptShop>{same, same}));

    // The last search with the same inputs, before a given one or at all.
    const auto third = kept.keep(searchOf(shops(QStringLiteral("a"), 1)));
    // The search given as the limit is itself left out. Before the third comes the first, because
    // the three kept between them have other inputs; before the first there is none.
    QCOMPARE(lastId(kept, Shoes, *third), first);
    QCOMPARE(lastId(kept, Shoes), third);
    QCOMPARE(lastId(kept, Shoes, *first), std::nullopt);
    // One that read as many pages as asked, or every shop it was told of: the first read 2 of its 120, the third
    // all of its 1.
    QCOMPARE(lastId(kept, Shoes, std::nullopt, 2), third);
    QCOMPARE(lastId(kept, Shoes, *third, 2), first);
    // With 3 pages asked for, the first search fails on both counts: it read 2 pages, and it lists
    // 5 of the 120 shops it was told of.
    QCOMPARE(lastId(kept, Shoes, *third, 3), std::nullopt);
    QVERIFY(!kept.trouble());

    // Only the owner reads it.
    QCOMPARE(QFileInfo(path()).permissions() & 0x0077, QFile::Permissions());
    // The mask 0x0077 covers Qt's bits for the group (0x0070) and for others (0x0007). The folder
    // is checked as well as the file because here the history made both.
    QCOMPARE(QFileInfo(QFileInfo(path()).path()).permissions() & 0x0077, QFile::Permissions());
}

// Each row is built so that one bound is reached and the other stays far off. A kept value of -1
// says the exact count is not fixed in advance.
void TestSearchHistory::keepsToItsBounds_data()
{
    QTest::addColumn<int>("searches");
    QTest::addColumn<int>("shopsEach");
    QTest::addColumn<int>("maxSearches");
    QTest::addColumn<int>("maxKiB");
    QTest::addColumn<int>("kept");
    // Twelve searches of two shops come nowhere near 4096 KiB, so the limit of 10 searches
    // decides.
    QTest::newRow("too many searches") << 12 << 2 << 10 << 4096 << 10;
    QTest::newRow("too many bytes") << 12 << 400 << 200 << 256 << -1; // fewer than 12, the newest kept
    // 4000 shops do not fit in 64 KiB, yet the search stays: the newest one is kept even when it
    // alone exceeds the bound.
    QTest::newRow("one search over the bytes stays") << 1 << 4000 << 200 << 64 << 1;
}

void TestSearchHistory::keepsToItsBounds()
{
    QFETCH(int, searches);
    QFETCH(int, shopsEach);
    QFETCH(int, maxSearches);
    QFETCH(int, maxKiB);
    QFETCH(int, kept);
    // The factor is a qint64 so that the product is worked out in 64 bits rather than in int.
    SearchHistory history(path(), {maxSearches, maxKiB * qint64(1024)});
    qint64 newest = 0;
    for (int i = 0; i < searches; ++i)
        newest = history.keep(searchOf(shops(QStringLiteral("店%1-").arg(i), shopsEach))).value_or(-1);
    const QList<history::SearchSummary> recent = history.recent();
    QCOMPARE(recent.first().id, newest);
    if (kept > 0)
        QCOMPARE(recent.size(), kept);
    else
        QVERIFY2(recent.size() > 1 && recent.size() < searches, qPrintable(QString::number(recent.size())));
    // Ids go up by one with each search here, so the oldest one left follows from the count: with
    // a newest id of 12 and 10 kept, it is 12 - 10 + 1 = 3. A gap, or a newer search dropped in
    // place of an older, would give another id.
    QCOMPARE(recent.last().id, newest - recent.size() + 1); // the oldest went first
    // A single search may be larger than the bound, so the size of the file is checked only where
    // older ones could have been dropped.
    if (recent.size() > 1)
        QVERIFY(QFileInfo(path()).size() <= maxKiB * 1024 * 2); // the file, with pages free for the next
}

void TestSearchHistory::setsAsideAFileItCannotRead_data()
{
    QTest::addColumn<QString>("setup"); // SQL for a database, or "bytes:" and its text for a file
    QTest::newRow("not a database") << QStringLiteral("bytes:this is no database at all, but a text file");
    QTest::newRow("another program's database") << QStringLiteral("CREATE TABLE notes (text TEXT)");
}

// Puts a foreign file where the history belongs, then checks that one call to keep moves it away
// whole, starts a new database and stores the search there.
void TestSearchHistory::setsAsideAFileItCannotRead()
{
    QFETCH(QString, setup);
    QDir().mkpath(QFileInfo(path()).path());
    if (setup.startsWith(QLatin1String("bytes:"))) {
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // mid(6) drops the six characters of "bytes:". The text is repeated so that the file is
        // well past the 100 bytes of a SQLite header and is judged by what it holds, not by being
        // too short.
        file.write(setup.mid(6).repeated(200).toUtf8());
    } else {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
        db.setDatabaseName(path());
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec(setup));
        db.close();
    }
    // Stands after the block because Qt wants every QSqlDatabase copy and query of a connection
    // gone before its name is removed. For the row that writes plain bytes no such connection
    // exists, and the call does nothing.
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));
    // Leaves the file to its owner alone, so that its permissions give the history no reason of
    // their own to refuse it. The contents are then what is judged.
    QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray before = [&] {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    SearchHistory history(path());
    const auto id = history.keep(searchOf(shops(QStringLiteral("a"), 2)));
    const std::optional<HistoryTrouble> trouble = history.trouble();
    QVERIFY(trouble);
    QCOMPARE(trouble->kind, HistoryTrouble::Kind::SetAside);
    QVERIFY(QFileInfo(trouble->setAsideAs).fileName().startsWith(QLatin1String("history.sqlite.broken-20")));
    QFile aside(trouble->setAsideAs);
    QVERIFY(aside.open(QIODevice::ReadOnly));
    QCOMPARE(aside.readAll(), before);
    // Said once; the search is kept in a new database, and those after it.
    QVERIFY(!history.trouble());
    QVERIFY(id);
    QCOMPARE(history.load(*id)->shops.size(), 2);
    QVERIFY(history.keep(searchOf(shops(QStringLiteral("b"), 2))));
    QVERIFY(!history.trouble());
    QCOMPARE(history.recent().size(), 2);
}

// A file of the first format, as the program before this one wrote it (fixtures/history-v1.sqlite), is brought
// forward in place with every search and every shop, and takes what the later formats add.
void TestSearchHistory::bringsAnEarlierFormatForward_data()
{
    // What the newer of the two old searches should say after the upgrade. The first format gives
    // false and an empty nick, the third gives true and the nick it stored.
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("details");
    QTest::addColumn<QString>("nick");
    QTest::newRow("first format") << QStringLiteral("history-v1.sqlite") << false << QString();
    QTest::newRow("third format") << QStringLiteral("history-v3.sqlite") << true << QStringLiteral("小张");
}

// Each format before this one is brought forward in its steps, and what it kept reads as it was written.
void TestSearchHistory::bringsAnEarlierFormatForward()
{
    QFETCH(QString, fixture);
    QFETCH(bool, details);
    QFETCH(QString, nick);
    QDir().mkpath(QFileInfo(path()).path());
    // FIXTURES_DIR has to be a string literal supplied by the build, since it is joined to "/" at
    // compile time. The fixture is copied because the upgrade rewrites the file in place.
    QVERIFY(QFile::copy(QStringLiteral(FIXTURES_DIR "/") + fixture, path()));
    // QFile::copy carries over the permissions of the source, which may be read-only or open to
    // others; the upgrade needs a file that its owner can write.
    QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner);

    SearchHistory history(path());
    const QList<history::SearchSummary> recent = history.recent();
    QCOMPARE(recent.size(), 2);
    // The ids 3 and 4 are those in the fixture. They must survive the upgrade, as the loads below
    // ask for the searches by them.
    QCOMPARE(recent.at(1).id, 3);
    QCOMPARE(recent.at(1).inputs.keyword, QStringLiteral("鞋"));
    QVERIFY(!recent.at(1).startup);
    QVERIFY(!recent.at(1).inputs.details);
    QCOMPARE(recent.at(0).inputs.mallOnly, true);
    QCOMPARE(recent.at(0).inputs.details, details);
    QCOMPARE(history.load(3)->shops,
             (QList<KeptShop>{{QStringLiteral("店甲"), QStringLiteral("http://a.test/1"), 7, QStringLiteral("B")},
                              {QStringLiteral("店乙"), QString(), 12, QStringLiteral("C")}}));
    QCOMPARE(history.load(4)->shops.size(), 1);
    QCOMPARE(history.load(4)->shops.first().nick, nick);
    // Sets what an old file may have no place for: the start-up flag, a commission range open at
    // the top, a shop's commission and its nick. Reading them back shows that the upgraded file
    // can hold them, not just that it can be opened.
    KeptSearch later = searchOf(shops(QStringLiteral("a"), 1));
    later.startup = true;
    later.inputs.commission = {550, std::nullopt};
    later.shops.first().commission = 1234;
    later.shops.first().nick = QStringLiteral("掌柜");
    const auto id = history.keep(later);
    QVERIFY(id);
    QCOMPARE(history.load(*id)->shops, later.shops);
    QVERIFY(history.recent().first().startup);
    QCOMPARE(history.recent().first().inputs.commission, (search::FigureRange{550, std::nullopt}));
    QCOMPARE(history.marks(), QList<history::ShopMark>());
    const history::ShopMark followed{QStringLiteral("http://a.test/1"),
                                     QStringLiteral("店甲"),
                                     QStringLiteral("http://a.test/1"),
                                     history::ShopMark::Kind::Following,
                                     QString(),
                                     QDateTime::fromMSecsSinceEpoch(1767419340000)};
    QVERIFY(history.mark({followed}));
    QCOMPARE(history.marks(), QList{followed});
    QVERIFY(!history.trouble());
    QCOMPARE(QDir(QFileInfo(path()).path()).entryList({QStringLiteral("*.broken-*")}), QStringList());
}

// The same search asks the same of the figures: a search narrowed by commission is compared with none but its like.
void TestSearchHistory::tellsSearchesApartByTheirFigures()
{
    SearchHistory history(path());
    const auto plain = history.keep(searchOf(shops(QStringLiteral("a"), 1)));
    history::SearchInputs narrowed = Shoes;
    narrowed.commission = {550, 2000};
    const auto first = history.keep(searchOf(shops(QStringLiteral("b"), 1), narrowed));
    QCOMPARE(lastId(history, Shoes), plain);
    QCOMPARE(lastId(history, narrowed), first);
    // Differs from the narrowed search in the order alone, so finding nothing shows that the order
    // is part of what makes two searches the same.
    history::SearchInputs sorted = narrowed;
    sorted.order = search::FigureOrder::Items;
    QCOMPARE(lastId(history, sorted), std::nullopt);
    sorted.ascending = true;
    QVERIFY(history.keep(searchOf(shops(QStringLiteral("c"), 1), sorted)));
    QCOMPARE(lastId(history, sorted).has_value(), true);
    // The sorted search is newer by now, yet the narrowed inputs still lead to the older one: a
    // newer search with other figures does not hide it.
    QCOMPARE(lastId(history, narrowed), first);
}

// A newer program's history is neither used nor set aside: that program finds it whole.
void TestSearchHistory::leavesALaterFormatAlone()
{
    QDir().mkpath(QFileInfo(path()).path());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
        db.setDatabaseName(path());
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE searches (id INTEGER PRIMARY KEY, future TEXT)")));
        // SQLite keeps user_version in the database header for programs to use as they like, and
        // the history reads its format number there. The 9 must stay above the format the history
        // itself writes; once that reaches 9, this test needs a higher number.
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version = 9")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));
    QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner);
    const auto contents = [this] {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = contents();

    SearchHistory history(path());
    QVERIFY(!history.keep(searchOf(shops(QStringLiteral("a"), 2))));
    const std::optional<HistoryTrouble> trouble = history.trouble();
    QVERIFY(trouble);
    QCOMPARE(trouble->kind, HistoryTrouble::Kind::LaterFormat);
    QCOMPARE(trouble->version, 9);
    QVERIFY(history.recent().isEmpty());
    QVERIFY(!history.trouble()); // said once
    QCOMPARE(contents(), before);
    // Neither a copy set aside nor a -wal or -shm file may be left beside it: even looking at the
    // file must leave no trace in the folder.
    QCOMPARE(QDir(QFileInfo(path()).path()).entryList(QDir::Files), QStringList{QStringLiteral("history.sqlite")});
}

// Each row makes one edit to a history that holds a single search of three shops a0, a1 and a2.
// Levels run from 0 to 19, so 20 is already too high, and the stored count must be exactly 3. An
// edit without a value to bind has a null QByteArray, which the test looks for.
void TestSearchHistory::setsAsideRowsItCouldNeverHaveWritten_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QByteArray>("bound"); // the edit's value, where it takes one
    QTest::newRow("a credit level past the last") << QStringLiteral("UPDATE searches SET lowest = 25") << QByteArray();
    QTest::newRow("a highest level of 20") << QStringLiteral("UPDATE searches SET highest = 20") << QByteArray();
    QTest::newRow("a level below the first") << QStringLiteral("UPDATE searches SET lowest = -1") << QByteArray();
    QTest::newRow("more shops than there are")
        << QStringLiteral("UPDATE searches SET shops = 2147483647") << QByteArray();
    QTest::newRow("fewer shops than there are") << QStringLiteral("UPDATE searches SET shops = 1") << QByteArray();
    // SQLite stores text in an integer column when it cannot be turned into a number, so the edit
    // succeeds and it is the history's reading that has to notice the wrong type.
    QTest::newRow("a count that is text") << QStringLiteral("UPDATE searches SET pages = 'many'") << QByteArray();
    QTest::newRow("a mall flag of 7") << QStringLiteral("UPDATE searches SET mall = 7") << QByteArray();
    QTest::newRow("a time that is no time") << QStringLiteral("UPDATE searches SET ran = 'yesterday'") << QByteArray();
    QTest::newRow("a shop's credit of 99")
        << QStringLiteral("UPDATE listings SET listed = ?") << history::ListedBlob(shops(QStringLiteral("a"), 3, 99));
    // In CBOR the byte 0xFF ends an item of open length and cannot begin one, so nothing can be
    // read from this blob.
    QTest::newRow("what was listed, no CBOR") << QStringLiteral("UPDATE listings SET listed = ?") << QByteArray("\xff");
    // The blob is well formed by itself. What is wrong is that it describes two shops while the
    // ids beside it still name three, so the two columns have to be checked against each other.
    QTest::newRow("fewer listed than ids")
        << QStringLiteral("UPDATE listings SET listed = ?") << history::ListedBlob(shops(QStringLiteral("a"), 2));
    QTest::newRow("ids cut short") << QStringLiteral("UPDATE listings SET shop_ids = substr(shop_ids, 1, 12)")
                                   << QByteArray();
    // Takes away one shop that the listing still names by id. Choosing the lowest id limits the
    // edit to one row, as the test's check of the rows changed requires.
    QTest::newRow("a shop that is not there")
        << QStringLiteral("DELETE FROM shops WHERE id = (SELECT min(id) FROM shops)") << QByteArray();
    QTest::newRow("a list that starts past its first shop")
        << QStringLiteral("UPDATE listings SET first = 1") << QByteArray();
}

// Rows edited by hand (or by a fault) are read as damage: the file is set aside once, and nothing crashes.
void TestSearchHistory::setsAsideRowsItCouldNeverHaveWritten()
{
    QFETCH(QString, edit);
    QFETCH(QByteArray, bound);
    qint64 id = 0;
    {
        SearchHistory history(path());
        id = history.keep(searchOf(shops(QStringLiteral("a"), 3))).value_or(0);
        QVERIFY(id > 0);
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("edit"));
        db.setDatabaseName(path());
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.prepare(edit));
        if (!bound.isNull())
            query.addBindValue(bound);
        QVERIFY(query.exec());
        // One search was kept, so an UPDATE without WHERE changes one row. An edit that changed
        // none would leave the history whole, and the checks after it would then fail for a
        // misleading reason.
        QCOMPARE(query.numRowsAffected(), 1);
        // The statement is released before the connection closes. The query and the connection
        // both end with this block, ahead of removeDatabase.
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("edit"));

    SearchHistory history(path());
    const QList<history::SearchSummary> recent = history.recent();
    // Damage can show at either of two points. A bad value in the searches table is met by
    // recent(), which then gives nothing; a bad listing or a missing shop may be met only when the
    // search is loaded, which then gives none. Both ways must end in the same trouble.
    QVERIFY(recent.isEmpty() || !history.load(recent.first().id));
    const std::optional<HistoryTrouble> trouble = history.trouble();
    QVERIFY(trouble);
    QCOMPARE(trouble->kind, HistoryTrouble::Kind::SetAside);
    QVERIFY(!history.trouble());
    QVERIFY(history.keep(searchOf(shops(QStringLiteral("b"), 1))));
    QCOMPARE(history.recent().size(), 1);
}

// Everyone may write in this folder, so others could replace the history in it. The history must
// refuse, name the folder as the reason and create no file.
void TestSearchHistory::leavesAloneWhatOthersCanChange()
{
    const QString folder = QFileInfo(path()).path();
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::Permissions(0x7777));
    SearchHistory history(path());
    QVERIFY(!history.keep(searchOf(shops(QStringLiteral("a"), 2))));
    const std::optional<HistoryTrouble> trouble = history.trouble();
    QVERIFY(trouble);
    QCOMPARE(trouble->kind, HistoryTrouble::Kind::NotOurs);
    QCOMPARE(trouble->path, folder);
    QVERIFY(!QFile::exists(path()));
    // It can write again once the folder is the owner's.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The same object is used again, so the refusal must not be remembered: the folder's
    // permissions are looked at afresh.
    QVERIFY(history.keep(searchOf(shops(QStringLiteral("a"), 2))));
}

// A history that is a link is not written through, and the file it points at stays as it was.
void TestSearchHistory::writesNothingThroughALink()
{
    // The target is a proper history that works when opened by its own path, which leaves the link
    // as the one reason to refuse.
    const QString target = m_dir->filePath(QStringLiteral("elsewhere.sqlite"));
    QVERIFY(SearchHistory(target).keep(searchOf(shops(QStringLiteral("a"), 1))));
    QDir().mkpath(QFileInfo(path()).path());
    QVERIFY(QFile::link(target, path()));
    SearchHistory history(path());
    QVERIFY(!history.keep(searchOf(shops(QStringLiteral("b"), 1))));
    QCOMPARE(history.trouble()->kind, HistoryTrouble::Kind::IsLink);
    QCOMPARE(SearchHistory(target).recent().size(), 1);
}

// A history that cannot be written (here a folder in its place, as a full disk does) says so, once.
void TestSearchHistory::saysOnceThatItCannotWrite()
{
    // A folder stands at the very path of the database, so SQLite cannot open or create a file
    // there.
    QVERIFY(QDir().mkpath(path()));
    const QString folder = QFileInfo(path()).path();
    // Taken before the history touches anything. A folder the history makes is closed to others,
    // but one that already existed must keep its permissions, as the last check here compares.
    const QFile::Permissions made = QFileInfo(folder).permissions();
    SearchHistory history(path());
    QVERIFY(!history.keep(searchOf(shops(QStringLiteral("a"), 1))));
    const std::optional<HistoryTrouble> trouble = history.trouble();
    QVERIFY(trouble);
    QCOMPARE(trouble->kind, HistoryTrouble::Kind::CannotWrite);
    // The second attempt fails as well, but with the same trouble. That it was already told still
    // counts, although trouble() was read in between.
    QVERIFY(!history.keep(searchOf(shops(QStringLiteral("a"), 1))));
    QVERIFY(!history.trouble());
    // A folder that was there is left as it was.
    QCOMPARE(QFileInfo(folder).permissions(), made);
}

// Two programs at once, each keeping its searches, adding a page to each and dropping the oldest at the bound, lose
// none of what stays and say nothing is wrong.
void TestSearchHistory::losesNothingToASecondWriter()
{
    // With the tables in place beforehand, the two writers compete over searches alone. Making the
    // file at the same moment is tested separately.
    SearchHistory(path()).recent(); // made before either starts
    std::atomic_int troubles = 0;
    const auto write = [&](const QString& prefix) {
        // Each thread makes its own SearchHistory, because a Qt database connection may be used
        // only in the thread that created it. The bound of 30 is below the 50 searches the two
        // write together, so old ones are dropped while both are at work.
        SearchHistory history(path(), {30, 64 * 1024 * 1024});
        for (int i = 0; i < 25; ++i) {
            const auto id = history.keep(searchOf(shops(prefix + QString::number(i), 40)));
            // The append cannot miss its search through the bound: the other writer keeps at most
            // 25 in between, so this one is at worst the 26th newest of the 30 that stay. A
            // failure here is therefore a real loss.
            if (!id || !history.append(*id, shops(prefix + QStringLiteral("p") + QString::number(i), 40), 80, 2))
                ++troubles;
            if (history.trouble())
                ++troubles;
        }
    };
    std::thread other(write, QStringLiteral("x"));
    // The second writer runs in the test's own thread. Failures are counted in an atomic and
    // checked after the join, because a QVERIFY that returned earlier would destroy a thread still
    // running, which ends the program.
    write(QStringLiteral("y"));
    other.join();
    QCOMPARE(troubles.load(), 0);
    SearchHistory history(path());
    QCOMPARE(history.recent().size(), 30);
    for (const history::SearchSummary& search : history.recent())
        QCOMPARE(history.load(search.id)->shops.size(), 80);
}

// Two programs that make a new history at the same moment: one makes it, the other takes it; nothing is set aside and
// no search is lost.
void TestSearchHistory::losesNothingToASecondMaker()
{
    // Who makes the file first depends on timing, so the race is run ten times, each in a folder
    // that does not exist yet.
    for (int round = 0; round < 10; ++round) {
        const QString at = m_dir->filePath(QStringLiteral("round%1/history.sqlite").arg(round));
        const auto write = [&](const QString& prefix) {
            SearchHistory history(at);
            for (int i = 0; i < 3; ++i)
                history.keep(searchOf(shops(prefix + QString::number(i), 5)));
        };
        std::thread other(write, QStringLiteral("x"));
        write(QStringLiteral("y"));
        other.join();
        SearchHistory history(at);
        // Three searches from each writer, whichever made the file. Fewer would mean that one had
        // replaced or set aside what the other had begun.
        QCOMPARE(history.recent().size(), 6);
        QCOMPARE(QDir(QFileInfo(at).path()).entryList({QStringLiteral("*.broken-*")}), QStringList());
    }
}

// Reading waits for no write lock: a list of the searches is there while another program keeps a search.
void TestSearchHistory::readsWhileAnotherProgramWrites()
{
    const auto id = SearchHistory(path()).keep(searchOf(shops(QStringLiteral("a"), 3)));
    QVERIFY(id);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
        db.setDatabaseName(path());
        QVERIFY(db.open());
        QSqlQuery writing(db);
        // BEGIN IMMEDIATE takes the write lock at once, without a change having to be written.
        QVERIFY(writing.exec(QStringLiteral("BEGIN IMMEDIATE")));
        // The last value is how long to wait for a lock. At zero, a read that needed the write
        // lock would fail straight away instead of passing after a delay.
        SearchHistory history(path(), {200, 64 * 1024 * 1024, std::chrono::milliseconds(0)});
        QCOMPARE(history.recent().size(), 1);
        QCOMPARE(history.load(*id)->shops.size(), 3);
        QVERIFY(!history.trouble());
        QVERIFY(writing.exec(QStringLiteral("ROLLBACK")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("writer"));
}

// The first search lists a0 to a2 and the second a0 to a3, so three shops are shared and a3
// belongs to the second alone. This separates removing a search from removing the shops that
// nothing names any longer.
void TestSearchHistory::forgets()
{
    SearchHistory history(path());
    const auto first = history.keep(searchOf(shops(QStringLiteral("a"), 3)));
    const auto second = history.keep(searchOf(shops(QStringLiteral("a"), 4)));
    QVERIFY(history.remove(*second));
    QCOMPARE(history.recent().size(), 1);
    QCOMPARE(history.load(*first)->shops.size(), 3); // the shops both listed stay for the one left
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("look"));
        db.setDatabaseName(path());
        QVERIFY(db.open());
        // This constructor runs the statement at once. The count is read from the table itself
        // because the history's own methods show shops only through a search.
        QSqlQuery kept(QStringLiteral("SELECT count(*) FROM shops"), db);
        QVERIFY(kept.next());
        QCOMPARE(kept.value(0).toInt(), 3); // the one only the search forgotten listed is gone
    }
    QSqlDatabase::removeDatabase(QStringLiteral("look"));
    QVERIFY(history.forgetAll());
    QVERIFY(history.recent().isEmpty());
    QVERIFY(history.keep(searchOf(shops(QStringLiteral("a"), 1))));
}

// A mark belongs to the shop: set again it replaces the last, taken off it goes, a note too long changes nothing,
// and forgetting the searches leaves the marks unless asked.
void TestSearchHistory::keepsMarksByTheShop()
{
    using Kind = history::ShopMark::Kind;
    // The last argument moves the time of the mark by that many seconds, which fixes the order
    // marks() should give: the latest first.
    const auto markOf = [](const QString& shop, Kind kind, const QString& note, qint64 second) {
        return history::ShopMark{shop,      QStringLiteral("店") + shop,
                                 QString(), kind,
                                 note,      QDateTime::fromSecsSinceEpoch(1767419340 + second)};
    };
    const history::ShopMark followed = markOf(QStringLiteral("甲"), Kind::Following, QString(), 1);
    // Kind None with a note is still a mark and must stay. The markup and the tab in the note have
    // to come back unchanged.
    const history::ShopMark noted = markOf(QStringLiteral("乙"), Kind::None, QStringLiteral("<b>已联系</b>\t"), 2);
    const history::ShopMark hidden = markOf(QStringLiteral("丙"), Kind::Hidden, QStringLiteral("不要"), 3);
    {
        SearchHistory history(path());
        QVERIFY(history.keep(searchOf(shops(QStringLiteral("a"), 2))));
        QVERIFY(history.mark({followed, noted, hidden}));
        QCOMPARE(history.marks(), (QList{hidden, noted, followed}));
        const history::ShopMark done = markOf(QStringLiteral("甲"), Kind::Done, QStringLiteral("好"), 4);
        // The first mark replaces the one for 甲. The second has kind None and an empty note, so it
        // says nothing and takes the mark for 丙 off.
        QVERIFY(history.mark({done, markOf(QStringLiteral("丙"), Kind::None, QString(), 5)}));
        QCOMPARE(history.marks(), (QList{done, noted}));
        const history::ShopMark tooLong = markOf(QStringLiteral("丁"), Kind::Done, QString(501, u'长'), 6);
        // A call is carried out whole or not at all. The first of the two marks is valid and would
        // set 甲 back to Following, but the 501 characters of the second refuse both, so 甲 stays
        // Done. Exactly 500 are accepted below.
        QVERIFY(!history.mark({followed, tooLong}));
        QCOMPARE(history.marks(), (QList{done, noted}));
        QVERIFY(history.mark({markOf(QStringLiteral("丁"), Kind::Done, QString(500, u'长'), 7)}));
        QVERIFY(history.forgetAll());
        QVERIFY(history.recent().isEmpty());
        QCOMPARE(history.marks()->size(), 3);
    }
    SearchHistory reopened(path());
    QCOMPARE(reopened.marks()->size(), 3);
    QVERIFY(reopened.forgetAll(true));
    QCOMPARE(reopened.marks(), QList<history::ShopMark>());
}

// A marks row edited by hand is left out and left alone: the history goes on, and the other marks with it.
void TestSearchHistory::leavesOutMarksItCouldNeverHaveWritten()
{
    // The time is 5 milliseconds after the epoch, early but allowed, while one of the rows added
    // below has 0 and is refused.
    const history::ShopMark good{
        QStringLiteral("name:甲"),        QStringLiteral("甲"), QString(), history::ShopMark::Kind::Done, QString(),
        QDateTime::fromMSecsSinceEpoch(5)};
    {
        SearchHistory history(path());
        QVERIFY(history.mark({good}));
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("edit"));
        db.setDatabaseName(path());
        QVERIFY(db.open());
        // Each row breaks one rule: an unknown kind, a note of 501 characters, a time of 0, and
        // neither a kind nor a note, which is how a mark is taken off and so is not stored. The %1
        // in the second row is filled with the long note before the row goes into the INSERT.
        for (const QString& row :
             {QStringLiteral("'name:乙', '', '', 'bogus', '', 1"),
              QStringLiteral("'name:丙', '', '', 'done', '%1', 1").arg(QString(501, u'长')),
              QStringLiteral("'name:丁', '', '', 'done', '', 0"), QStringLiteral("'name:戊', '', '', '', '', 1")})
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("INSERT INTO marks VALUES (%1)").arg(row)));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("edit"));
    SearchHistory history(path());
    QCOMPARE(history.marks(), QList{good});
    // Unlike a damaged search, a bad mark is no reason to report trouble or set the file aside:
    // that would cost the user the good marks and the searches too.
    QVERIFY(!history.trouble());
    QVERIFY(history.keep(searchOf(shops(QStringLiteral("a"), 1))));
    QCOMPARE(QDir(QFileInfo(path()).path()).entryList({QStringLiteral("*.broken-*")}), QStringList());
}

// What is forgotten is gone from the file and its journals while the history is still open.
void TestSearchHistory::forgetsFromTheJournalToo()
{
    // Looks for the words as raw bytes in the database and its two side files, so text left in a
    // freed page or an old journal frame is found although no query would return it.
    const auto holds = [this](const QByteArray& words) {
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            QFile file(path() + suffix);
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(words))
                return true;
        }
        return false;
    };
    SearchHistory history(path());
    const auto first = history.keep(searchOf(shops(QStringLiteral("遗忘甲"), 50)));
    QVERIFY(history.keep(searchOf(shops(QStringLiteral("遗忘乙"), 50))));
    // Shows that the stored titles can be found in this way at all. Without it, the checks for
    // their absence would pass even if the search of the files never found anything.
    QVERIFY(holds(QStringLiteral("遗忘甲").toUtf8()));
    QVERIFY(history.remove(*first));
    QVERIFY(!holds(QStringLiteral("遗忘甲").toUtf8()));
    QVERIFY(holds(QStringLiteral("遗忘乙").toUtf8()));
    QVERIFY(history.forgetAll());
    QVERIFY(!holds(QStringLiteral("遗忘乙").toUtf8()));
}

// At its bytes the history drops its oldest searches; the file and its journal stay within half as much again.
void TestSearchHistory::keepsItsJournalWithinItsBound()
{
    const qint64 bound = 1024 * 1024;
    SearchHistory history(path(), {200, bound});
    qint64 most = 0;
    for (int i = 0; i < 40; ++i) {
        // Forty searches stay well below the limit of 200, so it is the bytes that make the
        // history drop any.
        QVERIFY(history.keep(searchOf(shops(QStringLiteral("满%1-").arg(i), 400))));
        qint64 files = 0;
        for (const QString& suffix : {QString(), QStringLiteral("-wal")})
            files += QFileInfo(path() + suffix).size();
        // The largest size seen after any of the searches is kept, because the journal can grow
        // and shrink between them and the size at the end would hide a peak.
        most = std::max(most, files);
    }
    QVERIFY2(most <= bound * 3 / 2, qPrintable(QString::number(most)));
    // Shows that the bound was really reached. Had all 40 fitted, the size check would say nothing
    // about dropping.
    QVERIFY(history.recent().size() < 40);
}

// The numbers in added and creditRose are positions in the list of now, while removed is a count
// of shops from before. A shop is known by its link, or by its name when it has none.
void TestSearchHistory::comparesWithTheLastSearch_data()
{
    QTest::addColumn<QList<KeptShop>>("before");
    QTest::addColumn<QList<KeptShop>>("now");
    QTest::addColumn<QList<int>>("added");
    QTest::addColumn<QList<int>>("creditRose");
    QTest::addColumn<int>("removed");
    const KeptShop a{QStringLiteral("甲"), QStringLiteral("http://a.test/1"), 5, {}};
    const KeptShop b{QStringLiteral("乙"), QStringLiteral("http://a.test/2"), 5, {}};
    KeptShop aRenamedHigher = a;
    aRenamedHigher.title = QStringLiteral("甲（新名）");
    aRenamedHigher.credit = 6;
    const KeptShop unlinked{QStringLiteral("丙"), {}, 2, {}};
    KeptShop unlinkedLower = unlinked;
    unlinkedLower.credit = 1;
    const KeptShop sameNameOtherLink{QStringLiteral("丙"), QStringLiteral("http://a.test/3"), 2, {}};
    using Shops = QList<KeptShop>;
    QTest::newRow("nothing changed") << Shops{a, b} << Shops{b, a} << QList<int>{} << QList<int>{} << 0;
    QTest::newRow("one new, one gone") << Shops{a} << Shops{b} << QList<int>{0} << QList<int>{} << 1;
    // The renamed shop stands at position 1 of the new list and its credit goes from 5 to 6, so it
    // is a rise and neither new nor gone.
    QTest::newRow("the same link under a new name, its credit higher")
        << Shops{a, b} << Shops{b, aRenamedHigher} << QList<int>{} << QList<int>{1} << 0;
    QTest::newRow("without a link, by name; a lower credit is no rise")
        << Shops{unlinked} << Shops{unlinkedLower} << QList<int>{} << QList<int>{} << 0;
    // The names are equal, but one has a link and the other has none, so they are two shops: one
    // added at position 0 and one removed.
    QTest::newRow("a name alike, but a link of its own")
        << Shops{unlinked} << Shops{sameNameOtherLink} << QList<int>{0} << QList<int>{} << 1;
    QTest::newRow("no earlier search") << Shops{} << Shops{a, b} << QList<int>{0, 1} << QList<int>{} << 0;
}

void TestSearchHistory::comparesWithTheLastSearch()
{
    QFETCH(QList<KeptShop>, before);
    QFETCH(QList<KeptShop>, now);
    const history::ShopChanges changes = history::CompareShops(before, now);
    QTEST(changes.added, "added");
    QTEST(changes.creditRose, "creditRose");
    QTEST(changes.removed, "removed");
}

void TestSearchHistory::writesAndReadsTheAnswersShape()
{
    // Mixes the forms the reader has to bear: numbers written as text, a title that is a number
    // and is read as "5", a credit outside the levels, a shop without link or type, and an entry
    // that is no object and is skipped. Two shops and a total of 250 are left.
    const QByteArray answer =
        R"({"taobaoke_shops_get_response":{"taobaoke_shops":{"taobaoke_shop":[)"
        R"({"shop_title":"江南","click_url":"http://a.test/1","seller_credit":"7","shop_type":"B"},)"
        R"({"shop_title":5,"seller_credit":"99"},"odd"]},"total_results":"250"}})";
    const std::optional<history::AnswerShops> read = history::ReadAnswerShops(answer);
    QVERIFY(read);
    QCOMPARE(read->total, 250);
    QCOMPARE(titles(read->shops), (QStringList{QStringLiteral("江南"), QStringLiteral("5")}));
    QCOMPARE(read->shops.at(0).credit, 7);
    QCOMPARE(read->shops.at(1).credit, 0); // no level of the twenty
    const std::optional<history::AnswerShops> again =
        history::ReadAnswerShops(history::AnswerText(read->shops, read->total));
    QVERIFY(again);
    QCOMPARE(again->total, 250);
    QCOMPARE(titles(again->shops), titles(read->shops));
    QCOMPARE(again->shops.at(0).link, QStringLiteral("http://a.test/1"));
    QCOMPARE(again->shops.at(0).kind, QStringLiteral("B"));
    QVERIFY(!history::ReadAnswerShops(R"({"error_response":{"code":7}})"));
    // An answer too large to keep is not read at all.
    QByteArray large = history::AnswerText(read->shops, read->total);
    // JSON allows spaces between its parts, so the padding adds length without changing the
    // content. Being longer than MaxAnswerKept is then the reason for the refusal.
    large.insert(large.size() - 2, QByteArray(history::MaxAnswerKept, ' '));
    QVERIFY(!history::ReadAnswerShops(large));
}

void TestSearchHistory::keepsTheTotalsItCanReadBack_data()
{
    QTest::addColumn<QByteArray>("said");
    QTest::addColumn<qint64>("total");
    // The first column is a piece of JSON with its leading comma, put in after the list of shops.
    // With nothing said, the one shop listed gives a total of 1; a total of -5 is raised to 0.
    QTest::newRow("as text") << QByteArray(R"(,"total_results":"250")") << qint64(250);
    QTest::newRow("none: the shops listed") << QByteArray() << qint64(1);
    QTest::newRow("below nothing") << QByteArray(R"(,"total_results":-5)") << qint64(0);
}

// Whatever total the service gives, the search kept reads back: a count the history could never have written
// would set the whole file aside.
void TestSearchHistory::keepsTheTotalsItCanReadBack()
{
    QFETCH(QByteArray, said);
    const QByteArray answer = R"({"taobaoke_shops_get_response":{"taobaoke_shops":{"taobaoke_shop":[)"
                              R"({"shop_title":"江南","click_url":"http://a.test/1"}]})" +
                              said + "}}";
    const std::optional<history::AnswerShops> read = history::ReadAnswerShops(answer);
    QVERIFY(read);
    QTEST(read->total, "total");
    SearchHistory history(path());
    // searchOf sets the total to the number of shops, so the total from the answer has to be put
    // in afterwards; otherwise the value under test would never reach the file.
    KeptSearch search = searchOf(read->shops);
    search.total = read->total;
    const auto id = history.keep(search);
    QVERIFY(id);
    QVERIFY(history.load(*id));
    QVERIFY(!history.trouble());
}

// A rate that rose is told where both searches were told one; a shop without one then is no rise.
void TestSearchHistory::marksACommissionThatRose()
{
    KeptShop a{QStringLiteral("甲"), QStringLiteral("http://a.test/1"), 5, {}, {}, 500};
    KeptShop b{QStringLiteral("乙"), QStringLiteral("http://a.test/2"), 5, {}, {}, 800};
    KeptShop c{QStringLiteral("丙"), QStringLiteral("http://a.test/3"), 5};
    KeptShop aHigher = a, bLower = b, cNow = c;
    aHigher.commission = 650;
    bLower.commission = 700;
    cNow.commission = 900;
    // The rates go from 500 to 650 for a, from 800 to 700 for b and from none to 900 for c. Only a
    // rose, and its position is counted in the new list, where it comes last, at 2.
    QCOMPARE(history::CompareShops({a, b, c}, {bLower, cNow, aHigher}).commissionRose, QList<int>{2});
}

// The rate is raw JSON, so a row for text brings its own quotes. Rates are in hundredths of a
// percent: 1234 is 12.34 %, and 10000 is the most that makes sense. An empty optional stands for
// no figure. "1e400" lies beyond the largest double, about 1.8e308.
void TestSearchHistory::readsTheFiguresThatMakeSense_data()
{
    QTest::addColumn<QByteArray>("rate"); // as the answer writes commission_rate
    QTest::addColumn<std::optional<qint64>>("hundredths");
    QTest::newRow("as the service writes it") << QByteArray(R"("1234.00")") << std::optional<qint64>(1234);
    QTest::newRow("a number") << QByteArray("550") << std::optional<qint64>(550);
    QTest::newRow("text") << QByteArray(R"("很多")") << std::optional<qint64>();
    QTest::newRow("empty") << QByteArray(R"("")") << std::optional<qint64>();
    QTest::newRow("negative") << QByteArray("-5") << std::optional<qint64>();
    QTest::newRow("absurd") << QByteArray(R"("1e400")") << std::optional<qint64>();
    QTest::newRow("over 100 %") << QByteArray(R"("10001.00")") << std::optional<qint64>();
    QTest::newRow("null") << QByteArray("null") << std::optional<qint64>();
}

// A figure that makes no sense is no figure: kept as none, never as a number it is not.
void TestSearchHistory::readsTheFiguresThatMakeSense()
{
    QFETCH(QByteArray, rate);
    QFETCH(std::optional<qint64>, hundredths);
    const QByteArray answer = R"({"taobaoke_shops_get_response":{"taobaoke_shops":{"taobaoke_shop":[)"
                              R"({"shop_title":"甲","seller_nick":"掌柜","total_auction":"12000","commission_rate":)" +
                              rate + R"(}]},"total_results":1}})";
    const auto read = history::ReadAnswerShops(answer);
    QVERIFY(read);
    const KeptShop& shop = read->shops.first();
    QCOMPARE(shop.commission, hundredths);
    QCOMPARE(shop.promotions, std::optional<qint64>(12000));
    // The answer does not mention this figure at all. It must be read as none, not as 0, which
    // would claim that the shop has no items.
    QCOMPARE(shop.items, std::optional<qint64>());
    QCOMPARE(shop.nick, QStringLiteral("掌柜"));
    // Written as an answer again, it reads back the same.
    QCOMPARE(history::ReadAnswerShops(history::AnswerText(read->shops, 1))->shops, read->shops);
}

// Starts the tests with a QCoreApplication and no GUI. Qt needs an application object to find and
// load its SQLite driver.
QTEST_GUILESS_MAIN(TestSearchHistory)

#include "tst_searchhistory.moc"
