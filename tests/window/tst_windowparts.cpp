/*
 * Runs table-driven Qt tests over the helpers in the window namespace and compares exact
 * positions, file names and pixels. Most tests pair a _data method, which fills a table, with a
 * slot of the same base name that Qt Test runs once per row. The placement, badge and name tests
 * call the helpers directly, while the saving test drives a real file dialog and answers its
 * question from a timer. Rows share no state: each one builds its own folder, parent widget and
 * result.
 */
#include "window/BadgeList.h"
#include "window/FileDialogs.h"
#include "window/ListExport.h"
#include "window/WindowPlacement.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// What the window reckons and draws without a window: where it stands, its badges, the names it suggests.
class TestWindowParts : public QObject
{
    Q_OBJECT
private slots:
    void centresOnTheScreen_data();
    void centresOnTheScreen();
    void keepsTheWholeWindowOnTheScreen_data();
    void keepsTheWholeWindowOnTheScreen();
    void drawsBadgesSharpAtAnyScale();
    void suggestsAFileNameThatFits_data();
    void suggestsAFileNameThatFits();
    void savesTheNameAsTyped_data();
    void savesTheNameAsTyped();
};

// The name is saved as typed: "list" where list.csv exists asks before it replaces list.csv, as the whole name
// does, and a name with quotes in it is one name, not the list of quoted names Qt's dialog would read.
void TestWindowParts::savesTheNameAsTyped_data()
{
    // Values are streamed in the order of these columns, and QFETCH finds them by the same name
    // and type, so a column renamed or retyped here must change in the test too.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("existing"); // a file in the folder beforehand
    QTest::addColumn<bool>("replace");     // the answer to "replace it?"
    QTest::addColumn<QString>("saved");    // "" for none
    QTest::newRow("a bare name of a file there, kept")
        << QStringLiteral("list") << QStringLiteral("list.csv") << false << QString();
    // With no file beforehand, no question is expected, so the answer given here is not used.
    // These names need a file system that allows double quotes.
    QTest::newRow("a name with quotes") << QStringLiteral("店铺 \"精选\" 列表.csv") << QString() << false
                                        << QStringLiteral("店铺 \"精选\" 列表.csv");
    QTest::newRow("a name with quotes of a file there, kept")
        << QStringLiteral("店铺 \"精选\"") << QStringLiteral("店铺 \"精选\".csv") << false << QString();
    QTest::newRow("a name with quotes of a file there, replaced")
        << QStringLiteral("店铺 \"精选\"") << QStringLiteral("店铺 \"精选\".csv") << true
        << QStringLiteral("店铺 \"精选\".csv");
}

void TestWindowParts::savesTheNameAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, existing);
    QFETCH(bool, replace);
    QFETCH(QString, saved);
    QTemporaryDir folder;
    // The folder starts empty, so this is the one file the typed name can collide with. The inner
    // scope closes it before the dialog looks.
    if (!existing.isEmpty()) {
        QFile file(folder.filePath(existing));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QWidget parent;
    QString chosen;
    window::AskSaveCsvPath(&parent, folder.filePath(QStringLiteral("other.csv")),
                           [&](const QString& path) { chosen = path; });
    // The dialog is found as a child of the parent, so the call must return with it still open.
    auto* dialog = parent.findChild<QFileDialog*>();
    QVERIFY(dialog);
    QString asked;
    // Queued before accept, because the question blocks there in its own event loop; the timer
    // fires inside that loop and clicks the answer. Set up afterwards, it would never run while
    // the box waits.
    QTimer::singleShot(0, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                asked = box->text();
                box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
            }
        }
    });
    // This is the object name inside Qt's own dialog, so a native dialog would have no such child.
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(typed);
    // QFileDialog::accept is protected, so it is called by name. Sender and dialog share a thread,
    // so it has finished, question included, when this returns.
    QMetaObject::invokeMethod(dialog, "accept");
    // The question must name the full file, so typing "list" has to ask about "list.csv".
    if (!existing.isEmpty())
        QVERIFY2(asked.contains(existing), qPrintable(asked));
    // After a refusal the callback must not have run, which leaves the path empty.
    QCOMPARE(chosen, saved.isEmpty() ? QString() : folder.filePath(saved));
}

void TestWindowParts::centresOnTheScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QPoint>("position");
    // Across, (1024 - 481) / 2 is 271 after rounding down. Down, the middle would be (768 - 426) /
    // 2 = 171, and the expected place is 40 higher.
    QTest::newRow("1024 x 768") << QSize(1024, 768) << QPoint(271, 131);
    // (480 - 481) / 2 must give 0, not -1: the half is cut towards zero.
    QTest::newRow("one pixel narrower than the window") << QSize(480, 768) << QPoint(0, 131);
    QTest::newRow("lower than the window, not pulled back") << QSize(1024, 401) << QPoint(271, -52);
}

void TestWindowParts::centresOnTheScreen()
{
    QFETCH(QSize, screen);
    QFETCH(QPoint, position);
    QCOMPARE(window::CentredWindowPosition(QSize(481, 426), screen), position);
}

// The centred place, moved onto the screen less its panels: at 200 % on a screen 900 pixels high (450 to Qt) the
// window's caption stays on it.
void TestWindowParts::keepsTheWholeWindowOnTheScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("outer");
    QTest::addColumn<QPoint>("position");
    QTest::newRow("room enough: centred")
        << QSize(1024, 768) << QRect(0, 0, 1024, 768) << QSize(481, 426) << QPoint(271, 131);
    // Centring gives y = -2 - 40 = -42, which is moved down to 14, just below the panel.
    QTest::newRow("200 % on 1600 x 900, a panel above")
        << QSize(800, 450) << QRect(0, 14, 800, 436) << QSize(489, 454) << QPoint(155, 14);
    // The window is 1000 wide and only 960 is free, so it can't fit; its left edge goes to 64
    // instead of the centred 12, and the right edge runs over.
    QTest::newRow("a panel on the left") << QSize(1024, 768) << QRect(64, 0, 960, 768) << QSize(1000, 426)
                                         << QPoint(64, 131);
    QTest::newRow("lower than the window: its top on the screen")
        << QSize(1024, 401) << QRect(0, 0, 1024, 401) << QSize(481, 426) << QPoint(271, 0);
}

void TestWindowParts::keepsTheWholeWindowOnTheScreen()
{
    QFETCH(QSize, screen);
    QFETCH(QRect, available);
    QFETCH(QSize, outer);
    QFETCH(QPoint, position);
    QCOMPARE(window::KeptOnScreen(window::CentredWindowPosition(outer, screen), outer, available), position);
}

void TestWindowParts::drawsBadgesSharpAtAnyScale()
{
    const window::BadgeList badges;
    for (const qreal scale : {1.0, 2.0}) {
        const QPixmap pixmap = badges.icon(19).pixmap(window::BadgeList::BadgeSize, scale);
        // A pixmap's size counts device pixels, so at scale 2 it must be twice the badge size each
        // way, not a small picture stretched.
        QCOMPARE(pixmap.size(), window::BadgeList::BadgeSize * scale);
        const QImage image = pixmap.toImage();
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0); // a transparent ground
        QVERIFY(image.pixelColor(image.width() / 2, image.height() / 2).alpha() > 0);
    }
}

void TestWindowParts::suggestsAFileNameThatFits_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("name");
    const QString day = QStringLiteral("-2026-12-15.csv");
    QTest::newRow("every category") << QString() << QStringLiteral("淘宝店铺-全部") + day;
    // Ten characters, the tab among them, each become one underscore.
    QTest::newRow("characters no file name holds")
        << QStringLiteral("a/b\\c:d*e?f\"g<h>i|j\tk") << QStringLiteral("淘宝店铺-a_b_c_d_e_f_g_h_i_j_k") + day;
    // 13 bytes before the keyword and 15 after it leave 72: 24 Chinese characters of 3 bytes.
    QTest::newRow("a long keyword, cut at a character")
        << QString(40, QChar(0x978B)) << QStringLiteral("淘宝店铺-") + QString(24, QChar(0x978B)) + day;
    // 23 characters take 69 of the 72 bytes, and the emoji needs 4 in UTF-8, so it is dropped
    // whole. It is two QChars, and a cut between them would leave half a character.
    QTest::newRow("an emoji is never split") << QString(23, QChar(0x978B)) + QStringLiteral("\U0001F600\U0001F600")
                                             << QStringLiteral("淘宝店铺-") + QString(23, QChar(0x978B)) + day;
}

void TestWindowParts::suggestsAFileNameThatFits()
{
    QFETCH(QString, keyword);
    QFETCH(QString, name);
    // The date is passed in, so the expected names don't depend on the day the test runs.
    const QString suggested = window::SuggestedCsvName(keyword, QDate(2026, 12, 15));
    QCOMPARE(suggested, name);
    // The limit is in UTF-8 bytes, which QString::size would undercount for Chinese text.
    QVERIFY(suggested.toUtf8().size() <= window::MaxFileNameBytes);
}

// Supplies main with a QApplication, which the widgets and pixmaps above need. The moc file is
// included below because the Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TestWindowParts)
#include "tst_windowparts.moc"
