#include "PageScript.h"
#include "ScriptedServer.h"
#include "Unit1.h"
#include "bridge/ResultsPage.h"
#include "settings/AppSettings.h"
#include "skin/CaptionButton.h"
#include "skin/SkinFrame.h"
#include "window/Application.h"
#include "window/BadgeList.h"
#include "window/FileDialogs.h"
#include "window/ListExport.h"
#include "window/MessageBoxes.h"
#include "window/SettingsDialog.h"
#include "window/WindowPlacement.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

#include <memory>

#include <signal.h>

using Then = ScriptedServer::Reply::Then;

namespace {

const QUrl WritebodyPage(QStringLiteral("qrc:/testpages/writebody.html"));
const QUrl NoWritebodyPage(QStringLiteral("qrc:/testpages/no-writebody.html"));
const QUrl ThrowingPage(QStringLiteral("qrc:/testpages/throwing.html"));
const QString FailureMessage = QStringLiteral("未能搜索出卖家店铺，遗憾！！");

QByteArray answer(const QByteArray& payload)
{
    const QByteArray body = "<html><textarea>^|^" + payload + "^|^</textarea></html>";
    return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

QList<ScriptedServer::Reply> repeated(const QByteArray& reply, int count = 40)
{
    return QList<ScriptedServer::Reply>(count, ScriptedServer::Reply{reply, Then::Keep});
}

// What the test page's writebody was called with, in order.
QStringList receivedByPage(QWebEnginePage* page)
{
    return RunPageScript(*page, QStringLiteral("window.received || []")).toStringList();
}

// One shop with a link, as the tool writes it (entities for quotes).
const QByteArray OneShopAnswer =
    answer(R"({&quot;taobaoke_shops_get_response&quot;:{&quot;taobaoke_shops&quot;:{&quot;taobaoke_shop&quot;:[)"
           R"({&quot;shop_title&quot;:&quot;江南&quot;,&quot;click_url&quot;:&quot;http://a.test/1&quot;,)"
           R"(&quot;seller_credit&quot;:&quot;3&quot;}]},&quot;total_results&quot;:1}})");

struct ShownBox
{
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
};

} // namespace

class TestWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void placesTheControls();
    void centresOnTheScreen_data();
    void centresOnTheScreen();
    void startsWithTheDefaults();
    void firstSearchRunsByItself();
    void enterSearchesFromEveryControl_data();
    void enterSearchesFromEveryControl();
    void ordersTheCreditRange();
    void showsTheFailureMessage_data();
    void showsTheFailureMessage();
    void handsAnEmptyTextWhenTheToolIsAway();
    void handsHostileTextOverUnchanged();
    void reportsAMalformedHostSetting();
    void staysLiveWhileTheToolIsSilent();
    void enterInThePageStartsNothing();
    void comesBackWhenThePageProcessDies();
    void keepsToThePagesOwnFolder();
    void savesTheListAsCsv();
    void namesWhatAScreenReaderReads();
    void captionMovesMinimisesAndCloses();
    void reportsErrorsThatEscapeHandlers_data();
    void reportsErrorsThatEscapeHandlers();
    void drawsBadgesSharpAtAnyScale();
    void settingsDialogChecksWhatIsTyped_data();
    void settingsDialogChecksWhatIsTyped();
    void savesTheKeyFromTheSettingsDialog_data();
    void savesTheKeyFromTheSettingsDialog();
    void warnsOnceAboutAKeyFileOthersCanRead();
    void suggestsAFileNameThatFits_data();
    void suggestsAFileNameThatFits();
    void keysReachTheListFromEveryControl();
    void saysWhenNoBrowserOpensALink();
    void searchesWhatTheKeywordBoxShows();

private:
    // A window on a page, after its first, automatic search.
    std::unique_ptr<TForm1> openWindow(const QUrl& page, int expectedRuns = 1);
    // A window on the results page and `server`, active, after its first search.
    std::unique_ptr<TForm1> openListOn(const ScriptedServer& server);
    void pointSettingsAt(quint16 port);
    QString settingsFile() const { return m_config.filePath(QStringLiteral("quendrix/quendrix.conf")); }

    QTemporaryDir m_config;
    std::unique_ptr<ScriptedServer> m_server;
    QList<ShownBox> m_boxes;
};

void TestWindow::initTestCase()
{
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    m_server =
        std::make_unique<ScriptedServer>(repeated(answer("{&quot;click_url&quot;:&quot;x?pid=mm_31415926&quot;}")));
    pointSettingsAt(m_server->port());
    window::SetMessageBoxHook([this](QMessageBox& box) {
        m_boxes.append({box.text(), box.windowTitle(), box.icon(), int(box.buttons().size())});
    });
}

void TestWindow::cleanup()
{
    m_boxes.clear();
}

void TestWindow::pointSettingsAt(quint16 port)
{
    QSettings settings(m_config.filePath(QStringLiteral("quendrix/quendrix.conf")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("AppKey"), QStringLiteral("%E4%B8%AD%E6%96%87%E6%B5%8B%E8%AF%95"));
    settings.setValue(QStringLiteral("ApiHost"), QStringLiteral("127.0.0.1:%1").arg(port));
    settings.sync();
    // As the manual writes it: a file that only its owner reads draws no warning.
    QFile::setPermissions(settings.fileName(), QFile::ReadOwner | QFile::WriteOwner);
}

std::unique_ptr<TForm1> TestWindow::openWindow(const QUrl& page, int expectedRuns)
{
    auto form = std::make_unique<TForm1>(settings::LoadSettings(), page);
    QSignalSpy runs(form.get(), &TForm1::searchRunFinished);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        return {};
    if (!QTest::qWaitFor([&] { return runs.size() >= expectedRuns; }, 20000))
        return {};
    return form;
}

std::unique_ptr<TForm1> TestWindow::openListOn(const ScriptedServer& server)
{
    pointSettingsAt(server.port());
    auto form = std::make_unique<TForm1>(settings::LoadSettings());
    pointSettingsAt(m_server->port());
    QSignalSpy runs(form.get(), &TForm1::searchRunFinished);
    form->show();
    if (!QTest::qWaitFor([&] { return runs.size() >= 1; }, 20000))
        return {};
    form->activateWindow();
    return QTest::qWaitForWindowActive(form.get()) ? std::move(form) : nullptr;
}

void TestWindow::placesTheControls()
{
    auto form = openWindow(WritebodyPage);
    QVERIFY(form);
    QCOMPARE(form->size(), QSize(481, 426));
    QCOMPARE(form->minimumSize(), form->maximumSize());
    QVERIFY(form->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(form->windowTitle(), QStringLiteral("Quendrix V1.0版"));

    const struct
    {
        const char* name;
        QRect geometry;
    } controls[] = {
        {"bsSkinStdLabel1", {17, 11, 36, 12}}, {"m_key", {56, 7, 337, 18}},    {"m_soso", {409, 7, 58, 20}},
        {"bsSkinStdLabel3", {5, 34, 48, 12}},  {"m_sr", {56, 30, 128, 20}},    {"bsSkinStdLabel4", {188, 34, 48, 12}},
        {"m_er", {238, 30, 128, 20}},          {"m_mall", {366, 33, 101, 16}}, {"m_web", {5, 56, 462, 332}},
    };
    const QWidget* client = form->findChild<QWidget*>(QStringLiteral("m_client"));
    QCOMPARE(client->geometry(), QRect(skin::SkinFrame::clientOffset(), QSize(473, 398)));
    for (const auto& control : controls) {
        const auto* widget = form->findChild<QWidget*>(QString::fromLatin1(control.name));
        QVERIFY2(widget, control.name);
        QCOMPARE(widget->geometry(), control.geometry);
        if (qobject_cast<const QLabel*>(widget))
            QCOMPARE(widget->focusPolicy(), Qt::NoFocus);
        else
            QVERIFY2(!widget->accessibleName().isEmpty(), control.name);
    }

    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QWidget* web = form->findChild<QWidget*>(QStringLiteral("m_web"));
    QStringList tabOrder;
    for (int i = 0; i < 6; ++i) {
        QWidget* focus = QApplication::focusWidget();
        tabOrder.append(web->isAncestorOf(focus) ? web->objectName() : focus->objectName());
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    QCOMPARE(tabOrder, (QStringList{QStringLiteral("m_sr"), QStringLiteral("m_er"), QStringLiteral("m_key"),
                                    QStringLiteral("m_mall"), QStringLiteral("m_soso"), QStringLiteral("m_web")}));
}

void TestWindow::centresOnTheScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QPoint>("position");
    QTest::newRow("1024 x 768") << QSize(1024, 768) << QPoint(271, 131);
    QTest::newRow("one pixel narrower than the window") << QSize(480, 768) << QPoint(0, 131);
    QTest::newRow("lower than the window, not pulled back") << QSize(1024, 401) << QPoint(271, -52);
}

void TestWindow::centresOnTheScreen()
{
    QFETCH(QSize, screen);
    QFETCH(QPoint, position);
    QCOMPARE(window::CentredWindowPosition(QSize(481, 426), screen), position);
}

void TestWindow::startsWithTheDefaults()
{
    auto form = openWindow(WritebodyPage);
    QVERIFY(form);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    QCOMPARE(form->pos(), window::CentredWindowPosition(form->frameGeometry().size(), screen));
    auto* lowest = form->findChild<QComboBox*>(QStringLiteral("m_sr"));
    QCOMPARE(lowest->currentIndex(), 4);
    QCOMPARE(form->findChild<QComboBox*>(QStringLiteral("m_er"))->currentIndex(), 19);
    QCOMPARE(lowest->count(), 20);
    QVERIFY(lowest->itemText(4).isEmpty());
    QCOMPARE(lowest->iconSize(), QSize(88, 22));
    QCOMPARE(lowest->maxVisibleItems(), 10);
    QVERIFY(form->findChild<QLineEdit*>(QStringLiteral("m_key"))->text().isEmpty());
    QVERIFY(!form->findChild<QCheckBox*>(QStringLiteral("m_mall"))->isChecked());
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QCOMPARE(QApplication::focusWidget(), lowest);

    lowest->showPopup();
    QTRY_VERIFY(lowest->view()->isVisible());
    QCOMPARE(lowest->view()->visualRect(lowest->model()->index(0, 0)).height(), 18);
    QCOMPARE(lowest->view()->viewport()->height(), 10 * 18);
    QTest::keyClick(lowest->view(), Qt::Key_Escape);
    QTRY_VERIFY(!lowest->view()->isVisible());
    QCOMPARE(lowest->currentIndex(), 4);

    // The keyword box selects all of its text when it takes the focus; Space ticks the mall box.
    auto* keyword = form->findChild<QLineEdit*>(QStringLiteral("m_key"));
    keyword->setText(QStringLiteral("手机"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), keyword);
    QTRY_COMPARE(keyword->selectedText(), QStringLiteral("手机"));
    QTest::keyClick(keyword, Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(form->findChild<QCheckBox*>(QStringLiteral("m_mall"))->isChecked());
}

void TestWindow::firstSearchRunsByItself()
{
    const auto before = m_server->requests().size();
    auto form = openWindow(WritebodyPage);
    QVERIFY(form);
    const auto requests = m_server->requests();
    QCOMPARE(requests.size(), before + 1);
    QVERIFY(requests.last().head.contains("&cid=0&start_credit=5heart&end_credit=5goldencrown&pid=31415926 HTTP/1.1"));
    QCOMPARE(receivedByPage(form->findChild<QWebEngineView*>()->page()),
             QStringList{QStringLiteral("{\"click_url\":\"x?pid=mm_27182818\"}")});
    QVERIFY(m_boxes.isEmpty());
}

void TestWindow::enterSearchesFromEveryControl_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("keyword box") << QStringLiteral("m_key");
    QTest::newRow("lowest credit, list closed") << QStringLiteral("m_sr");
    QTest::newRow("highest credit, list closed") << QStringLiteral("m_er");
    QTest::newRow("mall box") << QStringLiteral("m_mall");
    QTest::newRow("search button") << QStringLiteral("m_soso");
}

void TestWindow::enterSearchesFromEveryControl()
{
    QFETCH(QString, control);
    auto form = openWindow(WritebodyPage);
    QVERIFY(form);
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    auto* widget = form->findChild<QWidget*>(control);
    widget->setFocus();
    QSignalSpy runs(form.get(), &TForm1::searchRunFinished);
    QTest::keyClick(widget, Qt::Key_Return);
    QTRY_COMPARE(runs.size(), 1);
    QTest::keyClick(widget, Qt::Key_Enter);
    QTRY_COMPARE(runs.size(), 2);
    QTest::keyClick(widget, Qt::Key_Escape);
    QTest::qWait(100);
    QCOMPARE(runs.size(), 2);
}

void TestWindow::ordersTheCreditRange()
{
    auto form = openWindow(NoWritebodyPage);
    QVERIFY(form);
    auto* lowest = form->findChild<QComboBox*>(QStringLiteral("m_sr"));
    auto* highest = form->findChild<QComboBox*>(QStringLiteral("m_er"));
    lowest->setCurrentIndex(19);
    highest->setCurrentIndex(4);
    form->findChild<QLineEdit*>(QStringLiteral("m_key"))->setText(QStringLiteral("中文 &"));
    form->findChild<QCheckBox*>(QStringLiteral("m_mall"))->setChecked(true);
    m_boxes.clear();
    form->findChild<QPushButton*>(QStringLiteral("m_soso"))->click();

    // The page has no writebody: the run fails, and the exchange stays.
    QTRY_COMPARE(m_boxes.size(), 1);
    QCOMPARE(lowest->currentIndex(), 4);
    QCOMPARE(highest->currentIndex(), 19);
    QVERIFY(m_server->requests().last().head.contains(
        "&keyword=%E4%B8%AD%E6%96%87%20%26&only_mall=true&start_credit=5heart&end_credit=5goldencrown&pid="));
}

void TestWindow::showsTheFailureMessage_data()
{
    QTest::addColumn<QUrl>("page");
    QTest::newRow("page without writebody") << NoWritebodyPage;
    QTest::newRow("writebody throws") << ThrowingPage;
    QTest::newRow("page that cannot be loaded") << QUrl(QStringLiteral("qrc:/testpages/missing.html"));
}

void TestWindow::showsTheFailureMessage()
{
    QFETCH(QUrl, page);
    auto form = openWindow(page);
    QVERIFY(form);
    QCOMPARE(m_boxes.size(), 1);
    const ShownBox box = m_boxes.first();
    QCOMPARE(box.text, FailureMessage);
    QCOMPARE(box.title, QStringLiteral("Quendrix V1.0版"));
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.buttons, 1);
}

void TestWindow::handsAnEmptyTextWhenTheToolIsAway()
{
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 deadPort = probe.serverPort();
    probe.close();
    pointSettingsAt(deadPort);
    auto form = openWindow(WritebodyPage);
    pointSettingsAt(m_server->port());
    QVERIFY(form);
    QCOMPARE(receivedByPage(form->findChild<QWebEngineView*>()->page()), QStringList{QString()});
    QVERIFY(m_boxes.isEmpty());
}

void TestWindow::handsHostileTextOverUnchanged()
{
    // Control characters stand in the script's string literal as themselves; quotes, backslashes and line
    // terminators are escaped.
    const QByteArray controls("\x00\x01\x1b\x7f\r\n\t\"\\\xE2\x80\xA9\x1f", 13);
    const QByteArray hostile = "a&quot;b'c\\d</script><img src=x onerror=\"window.received.push('run')\">"
                               "\xE2\x80\xA8${x}\x60\\u0041" +
                               controls;
    ScriptedServer server(repeated(answer(hostile)));
    pointSettingsAt(server.port());
    auto form = openWindow(WritebodyPage);
    pointSettingsAt(m_server->port());
    QVERIFY(form);
    QCOMPARE(receivedByPage(form->findChild<QWebEngineView*>()->page()),
             QStringList{QString::fromUtf8("a\"b'c\\d</script><img src=x onerror=\"window.received.push('run')\">"
                                           "\xE2\x80\xA8${x}\x60\\u0041" +
                                           controls)});
}

void TestWindow::reportsAMalformedHostSetting()
{
    QSettings settings(m_config.filePath(QStringLiteral("quendrix/quendrix.conf")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("ApiHost"), QStringLiteral("no host:x"));
    settings.sync();
    auto form = openWindow(WritebodyPage);
    pointSettingsAt(m_server->port());
    QVERIFY(form);
    QCOMPARE(m_boxes.size(), 1);
    QVERIFY(m_boxes.first().text.contains(QStringLiteral("“no host:x”")));
    QVERIFY(m_boxes.first().text.endsWith(QStringLiteral("改正之前搜索不会有结果。")));
    QVERIFY(m_boxes.first().text.contains(settings.fileName()));
    auto* page = form->findChild<QWebEngineView*>()->page();
    QTRY_COMPARE(RunPageScript(*page, QStringLiteral("window.statuses.join()")).toString(), QStringLiteral("bad-host"));
}

void TestWindow::staysLiveWhileTheToolIsSilent()
{
    ScriptedServer silent(QList<ScriptedServer::Reply>(3, {QByteArray(), Then::Stall}));
    pointSettingsAt(silent.port());
    auto form = std::make_unique<TForm1>(settings::LoadSettings(), WritebodyPage);
    pointSettingsAt(m_server->port());
    QSignalSpy runs(form.get(), &TForm1::searchRunFinished);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    auto* view = form->findChild<QWebEngineView*>();
    const auto statuses = [&] { return RunPageScript(*view->page(), QStringLiteral("window.statuses.join()")); };

    // The page keeps answering while the search waits for the tool, and shows that one is under way.
    QTRY_COMPARE(statuses().toString(), QStringLiteral("searching"));
    QCOMPARE(view->cursor().shape(), Qt::BusyCursor);

    // Searching again gives the silent search up and asks anew.
    form->findChild<QPushButton*>(QStringLiteral("m_soso"))->click();
    QTRY_COMPARE(silent.requests().size(), 2);
    QCOMPARE(runs.size(), 0);

    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form->findChild<QLineEdit*>(QStringLiteral("m_key")), Qt::Key_Escape);
    QTRY_COMPARE(runs.size(), 1);
    QTRY_VERIFY(statuses().toString().endsWith(QStringLiteral("cancelled")));
    QVERIFY(receivedByPage(view->page()).isEmpty());
    QVERIFY(view->cursor().shape() != Qt::BusyCursor);
    QVERIFY(m_boxes.isEmpty());
}

void TestWindow::enterInThePageStartsNothing()
{
    auto form = openWindow(WritebodyPage);
    QVERIFY(form);
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    auto* view = form->findChild<QWebEngineView*>();
    QWidget* surface = view->focusProxy();
    QVERIFY(surface);
    QSignalSpy runs(form.get(), &TForm1::searchRunFinished);
    const auto before = m_server->requests().size();

    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(100, 100));
    QTRY_VERIFY(surface->hasFocus());
    QTest::keyClick(surface, Qt::Key_Return);
    QTRY_COMPARE(RunPageScript(*view->page(), QStringLiteral("window.keys.join()")).toString(),
                 QStringLiteral("Enter"));
    // One more round trip: by its end the view has handed the page's unused key back to the window.
    RunPageScript(*view->page(), QStringLiteral("0"));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(runs.size(), 0);
    QCOMPARE(m_server->requests().size(), before);
}

void TestWindow::comesBackWhenThePageProcessDies()
{
    auto form = openWindow(WritebodyPage);
    QVERIFY(form);
    auto* page = form->findChild<QWebEngineView*>()->page();
    QSignalSpy runs(form.get(), &TForm1::searchRunFinished);
    const qint64 process = page->renderProcessPid();
    QVERIFY(process > 0);
    QCOMPARE(::kill(pid_t(process), SIGKILL), 0);

    // The page is loaded again, and its load searches as at start-up.
    QTRY_COMPARE_WITH_TIMEOUT(runs.size(), 1, 20000);
    QVERIFY(page->renderProcessPid() != process);
    QCOMPARE(receivedByPage(page).size(), 1);
    form->findChild<QPushButton*>(QStringLiteral("m_soso"))->click();
    QTRY_COMPARE(runs.size(), 2);
    QCOMPARE(receivedByPage(page).size(), 2);
    QVERIFY(m_boxes.isEmpty());
}

void TestWindow::keepsToThePagesOwnFolder()
{
    auto form = openWindow(WritebodyPage);
    QVERIFY(form);
    auto* page = form->findChild<QWebEngineView*>()->page();
    QSignalSpy loads(page, &QWebEnginePage::loadFinished);
    QSignalSpy runs(form.get(), &TForm1::searchRunFinished);

    // Another folder of the program's own resources is refused like any other address.
    RunPageScript(*page, QStringLiteral("location.href = 'qrc:/soft/qorvel/index.html'"));
    QTRY_COMPARE(loads.size(), 1);
    QCOMPARE(page->url(), WritebodyPage);
    // Its load ends with nothing completed, so no search starts (one would show the busy cursor at once).
    QCoreApplication::sendPostedEvents();
    QVERIFY(form->findChild<QWebEngineView*>()->cursor().shape() != Qt::BusyCursor);

    // A blank page does not ask first; the view goes home from it, and home searches as at start-up.
    RunPageScript(*page, QStringLiteral("location.href = 'about:blank'"));
    QTRY_COMPARE(runs.size(), 1);
    QCOMPARE(page->url(), WritebodyPage);
    QCOMPARE(receivedByPage(page).size(), 1);
    QVERIFY(m_boxes.isEmpty());
}

void TestWindow::savesTheListAsCsv()
{
    // The tool writes its JSON with entities for quotes.
    const QByteArray shops =
        R"({"taobaoke_shops_get_response":{"taobaoke_shops":{"taobaoke_shop":[)"
        R"({"shop_title":"江南, \"鞋\"","click_url":"http://s.click.taobao.com/t?e=1","seller_credit":"13","shop_type":"B"},)"
        R"({"shop_title":"=1+2","click_url":"","seller_credit":"2","shop_type":"C"}]},"total_results":2}})";
    ScriptedServer server(repeated(answer(QByteArray(shops).replace("\"", "&quot;"))));
    pointSettingsAt(server.port());
    auto form = std::make_unique<TForm1>(settings::LoadSettings());
    pointSettingsAt(m_server->port());
    QSignalSpy runs(form.get(), &TForm1::searchRunFinished);
    form->findChild<QLineEdit*>(QStringLiteral("m_key"))->setText(QStringLiteral("江南/鞋"));
    form->show();
    QTRY_COMPARE_WITH_TIMEOUT(runs.size(), 1, 20000);

    QTemporaryDir folder;
    QString suggested;
    const QString saved = folder.filePath(QStringLiteral("shops.csv"));
    window::SetSaveFileHook([&](const QString& path) {
        suggested = path;
        return saved;
    });
    auto* page = form->findChild<QWebEngineView*>()->page();
    RunPageScript(*page, QStringLiteral("document.getElementById('export').click()"));
    QTRY_VERIFY(QFile(saved).size() > 0);
    // Each saving says how it ended; a folder that cannot hold the file (its parent is a file) is no success.
    const QString message = QStringLiteral("document.getElementById('message').textContent");
    QTRY_COMPARE(RunPageScript(*page, message).toString(),
                 QStringLiteral("已导出 2 家店铺到 %1。").arg(QDir::toNativeSeparators(saved)));
    window::SetSaveFileHook([&](const QString&) { return saved + QStringLiteral("/under-a-file/shops.csv"); });
    RunPageScript(*page, QStringLiteral("document.getElementById('export').click()"));
    QTRY_COMPARE(RunPageScript(*page, message).toString(),
                 QStringLiteral("未能导出：无法建立文件夹 %1。")
                     .arg(QDir::toNativeSeparators(saved + QStringLiteral("/under-a-file"))));
    window::SetSaveFileHook({});

    QVERIFY2(QFileInfo(suggested).fileName().startsWith(QStringLiteral("淘宝店铺-江南_鞋-")), qPrintable(suggested));
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("\xEF\xBB\xBF"
                                        "店铺名称,信用等级,信用级别,信用,商城,链接\r\n"
                                        "\"江南, \"\"鞋\"\"\",3crown,13,3个蓝冠,是,http://s.click.taobao.com/t?e=1\r\n"
                                        "'=1+2,2heart,2,2个红心,否,\r\n"));
}

void TestWindow::namesWhatAScreenReaderReads()
{
    auto form = openWindow(WritebodyPage);
    QVERIFY(form);
    auto* highest = form->findChild<QComboBox*>(QStringLiteral("m_er"));
    QCOMPARE(highest->itemData(12, Qt::AccessibleTextRole).toString(), QStringLiteral("3个蓝冠"));
    QCOMPARE(highest->itemData(0, Qt::AccessibleTextRole).toString(), QStringLiteral("1个红心"));
    QCOMPARE(highest->itemData(19, Qt::AccessibleTextRole).toString(), QStringLiteral("5个金冠"));
    QStringList captionButtons;
    for (const auto* button : form->findChildren<skin::CaptionButton*>())
        captionButtons.append(button->accessibleName());
    captionButtons.sort();
    QCOMPARE(captionButtons,
             (QStringList{QStringLiteral("关闭"), QStringLiteral("最小化"), QStringLiteral("窗口菜单")}));
}

void TestWindow::captionMovesMinimisesAndCloses()
{
    auto form = openWindow(WritebodyPage);
    QVERIFY(form);
    auto* frame = form->findChild<skin::SkinFrame*>();
    QVERIFY(frame);

    const QStringList menu = [&] {
        QStringList texts;
        for (const QAction* action : frame->windowMenu()->actions())
            texts.append(action->isSeparator() ? QStringLiteral("-")
                                               : action->text() + u'|' + action->shortcut().toString());
        return texts;
    }();
    QCOMPARE(menu, (QStringList{QStringLiteral("设置…|"), QStringLiteral("-"), QStringLiteral("Mi&nimize|"),
                                QStringLiteral("-"), QStringLiteral("&Close|Alt+F4")}));

    // Without a window manager the caption moves the window by the mouse's way.
    const QPoint start = form->pos();
    const QPoint grip(100, skin::SkinFrame::CaptionHeight / 2);
    QTest::mousePress(frame, Qt::LeftButton, {}, grip);
    QTest::mouseMove(frame, grip + QPoint(30, 20));
    QTest::mouseRelease(frame, Qt::LeftButton, {}, grip + QPoint(30, 20));
    QTRY_COMPARE(form->pos(), start + QPoint(30, 20));

    QTest::mouseDClick(frame, Qt::LeftButton, {}, grip);
    QCOMPARE(form->size(), QSize(481, 426));
    QVERIFY(!(form->windowState() & Qt::WindowMaximized));

    frame->minimizeButton()->click();
    QTRY_VERIFY(form->windowState() & Qt::WindowMinimized);
    form->showNormal();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    // Alt+Space opens the window menu from any control, as the desktop's own frames do.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space, Qt::AltModifier);
    QTRY_VERIFY(frame->windowMenu()->isVisible());
    QTest::keyClick(frame->windowMenu(), Qt::Key_Escape);
    QTRY_VERIFY(!frame->windowMenu()->isVisible());
    QTest::keyClick(form.get(), Qt::Key_F4, Qt::AltModifier);
    QTRY_VERIFY(!form->isVisible());
}

void TestWindow::reportsErrorsThatEscapeHandlers_data()
{
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a full stop is added") << QStringLiteral("broken") << QStringLiteral("broken.");
    QTest::newRow("an ending full stop stays") << QStringLiteral("broken.") << QStringLiteral("broken.");
    QTest::newRow("an exclamation mark sorts before it") << QStringLiteral("broken!") << QStringLiteral("broken!");
    QTest::newRow("Chinese text") << QStringLiteral("出错了") << QStringLiteral("出错了.");
    QTest::newRow("a Chinese full stop stays alone") << QStringLiteral("出错了。") << QStringLiteral("出错了。");
}

void TestWindow::reportsErrorsThatEscapeHandlers()
{
    QFETCH(QString, error);
    QFETCH(QString, shown);
    QTimer::singleShot(0, this, [error] { throw std::runtime_error(error.toStdString()); });
    QTRY_COMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes.first().text, shown);
    QCOMPARE(m_boxes.first().icon, QMessageBox::Critical);
    QCOMPARE(m_boxes.first().title, QStringLiteral("Quendrix V1.0版"));
}

void TestWindow::drawsBadgesSharpAtAnyScale()
{
    const window::BadgeList badges;
    for (const qreal scale : {1.0, 2.0}) {
        const QPixmap pixmap = badges.icon(19).pixmap(window::BadgeList::BadgeSize, scale);
        QCOMPARE(pixmap.size(), window::BadgeList::BadgeSize * scale);
        const QImage image = pixmap.toImage();
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0); // a transparent ground
        QVERIFY(image.pixelColor(image.width() / 2, image.height() / 2).alpha() > 0);
    }
}

void TestWindow::settingsDialogChecksWhatIsTyped_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("problem");
    QTest::newRow("empty: the built-in host") << QString() << QString();
    QTest::newRow("address and port") << QStringLiteral("127.0.0.1:8080") << QString();
    QTest::newRow("a name") << QStringLiteral("gw.api.example") << QString();
    QTest::newRow("a space in the name") << QStringLiteral("no host:8080")
                                         << QStringLiteral("“no host”不是主机名或 IPv4 地址。");
    QTest::newRow("a number that resolvers read as an address")
        << QStringLiteral("127.1") << QStringLiteral("“127.1”不是主机名或 IPv4 地址。");
    QTest::newRow("port 0") << QStringLiteral("host:0") << QStringLiteral("端口须是 1 到 65535 之间的数字。");
    QTest::newRow("port too large") << QStringLiteral("host:65536")
                                    << QStringLiteral("端口须是 1 到 65535 之间的数字。");
}

void TestWindow::settingsDialogChecksWhatIsTyped()
{
    QFETCH(QString, host);
    QFETCH(QString, problem);
    QList<window::SettingsChoice> saved;
    std::optional<QString> failure = QStringLiteral("磁盘已满。");
    settings::AppSettings current;
    current.search.apiHost = QStringLiteral("127.0.0.1:1");
    window::SettingsDialog dialog(
        current,
        [&](const window::SettingsChoice& choice) {
            saved.append(choice);
            return failure;
        },
        nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto* key = dialog.findChild<QLineEdit*>(QStringLiteral("m_appKey"));
    auto* apiHost = dialog.findChild<QLineEdit*>(QStringLiteral("m_apiHost"));
    auto* hostProblem = dialog.findChild<QLabel*>(QStringLiteral("m_hostProblem"));
    QPushButton* save = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save);
    QCOMPARE(QApplication::focusWidget(), key);
    QCOMPARE(key->echoMode(), QLineEdit::Password);
    dialog.findChild<QPushButton*>(QStringLiteral("m_showKey"))->click();
    QCOMPARE(key->echoMode(), QLineEdit::Normal);
    QCOMPARE(apiHost->text(), QStringLiteral("127.0.0.1:1"));

    apiHost->setText(host);
    QCOMPARE(hostProblem->isVisible(), !problem.isEmpty());
    QCOMPARE(hostProblem->text(), problem);
    QCOMPARE(save->isEnabled(), problem.isEmpty());

    // Enter saves; a failure is said in the dialog, which keeps what was typed; Escape closes it.
    QTest::keyClicks(key, QStringLiteral(" %E4%B8%AD "));
    QTest::keyClick(key, Qt::Key_Return);
    if (!problem.isEmpty()) {
        QVERIFY(saved.isEmpty());
        QTest::keyClick(key, Qt::Key_Escape);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
        return;
    }
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.first().appKey, QByteArray("%E4%B8%AD"));
    QCOMPARE(saved.first().apiHost, host);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("m_problem"))->text(), QStringLiteral("磁盘已满。"));
    QCOMPARE(key->text(), QStringLiteral(" %E4%B8%AD "));
    failure.reset();
    QTest::keyClick(key, Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
}

void TestWindow::savesTheKeyFromTheSettingsDialog_data()
{
    QTest::addColumn<bool>("store");
    QTest::newRow("a secret store answers, opened from the page") << true;
    QTest::newRow("no secret store, opened from the window menu") << false;
}

void TestWindow::savesTheKeyFromTheSettingsDialog()
{
    QFETCH(bool, store);
    const QByteArray key = "%E6%96%B0";
    {
        QSettings file(settingsFile(), QSettings::IniFormat);
        file.remove(QStringLiteral("AppKey"));
    }
    settings::AppSettings loaded = settings::LoadSettings();
    if (store && !loaded.storeAnswers)
        QSKIP("no secret store answers here: the test runs inside tests/support/with-secret-store");
    loaded.storeAnswers = store;
    QCOMPARE(loaded.keyPlace, settings::KeyPlace::Nowhere);

    auto form = std::make_unique<TForm1>(loaded);
    QSignalSpy runs(form.get(), &TForm1::searchRunFinished);
    form->show();
    QTRY_COMPARE_WITH_TIMEOUT(runs.size(), 1, 20000);
    auto* page = form->findChild<QWebEngineView*>()->page();
    const auto note = [&] {
        return RunPageScript(*page, QStringLiteral("document.getElementById('note').textContent"));
    };
    QVERIFY2(note().toString().contains(QStringLiteral("尚未设置应用密钥。")), qPrintable(note().toString()));

    if (store) {
        RunPageScript(*page, QStringLiteral("document.querySelector('#note .settings').click()"));
    } else {
        auto* frame = form->findChild<skin::SkinFrame*>();
        frame->windowMenu()->actions().first()->trigger();
    }
    window::SettingsDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = form->findChild<window::SettingsDialog*>()) && dialog->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    const QString place = dialog->findChild<QLabel*>(QStringLiteral("m_keyPlace"))->text();
    QVERIFY2(place.contains(store ? QStringLiteral("密钥库") : settingsFile()), qPrintable(place));
    QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(key));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!form->findChild<window::SettingsDialog*>());
    QTRY_VERIFY(note().toString().contains(store ? QStringLiteral("应用密钥已保存在桌面的密钥库中。")
                                                 : QStringLiteral("应用密钥已保存在设置文件")));

    // The next search carries the new key, without a restart.
    const auto before = m_server->requests().size();
    form->findChild<QPushButton*>(QStringLiteral("m_soso"))->click();
    QTRY_COMPARE(runs.size(), 2);
    QCOMPARE(m_server->requests().size(), before + 1);
    QVERIFY(m_server->requests().last().head.contains("app_key=" + key + "&"));

    const QSettings file(settingsFile(), QSettings::IniFormat);
    QCOMPARE(file.value(QStringLiteral("AppKey")).toString().toLatin1(), store ? QByteArray() : key);
    QCOMPARE(QFile::permissions(settingsFile()) & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
    if (store) {
        QProcess lookup;
        lookup.start(QStringLiteral("secret-tool"),
                     {QStringLiteral("lookup"), QStringLiteral("server"), QStringLiteral("org.quendrix.Quendrix"),
                      QStringLiteral("user"), QStringLiteral("AppKey")});
        QVERIFY(lookup.waitForFinished(10000));
        QCOMPARE(lookup.readAllStandardOutput(), key);
        QVERIFY(settings::ForgetKey(loaded));
    }
    pointSettingsAt(m_server->port());
}

void TestWindow::warnsOnceAboutAKeyFileOthersCanRead()
{
    QFile::setPermissions(settingsFile(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    settings::AppSettings loaded = settings::LoadSettings();
    loaded.storeAnswers = false;
    auto form = std::make_unique<TForm1>(loaded, WritebodyPage);
    QSignalSpy runs(form.get(), &TForm1::searchRunFinished);
    form->show();
    QTRY_COMPARE_WITH_TIMEOUT(runs.size(), 1, 20000);
    form->findChild<QPushButton*>(QStringLiteral("m_soso"))->click();
    QTRY_COMPARE(runs.size(), 2);
    auto* page = form->findChild<QWebEngineView*>()->page();
    // The key still works; the page is told once, with the file and what to do, never the key.
    QCOMPARE(receivedByPage(page).size(), 2);
    QTRY_COMPARE(RunPageScript(*page, QStringLiteral("window.statuses.join()")).toString(), QStringLiteral("notice"));
    const QString notice = RunPageScript(*page, QStringLiteral("window.notices.join()")).toString();
    QCOMPARE(notice,
             QStringLiteral("应用密钥所在的文件 %1 其他用户也能读取：请在“设置”中重新保存密钥。").arg(settingsFile()));
    pointSettingsAt(m_server->port());
}

void TestWindow::suggestsAFileNameThatFits_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("name");
    const QString day = QStringLiteral("-2026-12-15.csv");
    QTest::newRow("every category") << QString() << QStringLiteral("淘宝店铺-全部") + day;
    QTest::newRow("characters no file name holds")
        << QStringLiteral("a/b\\c:d*e?f\"g<h>i|j\tk") << QStringLiteral("淘宝店铺-a_b_c_d_e_f_g_h_i_j_k") + day;
    // 13 bytes before the keyword and 15 after it leave 72: 24 Chinese characters of 3 bytes.
    QTest::newRow("a long keyword, cut at a character")
        << QString(40, QChar(0x978B)) << QStringLiteral("淘宝店铺-") + QString(24, QChar(0x978B)) + day;
    QTest::newRow("an emoji is never split") << QString(23, QChar(0x978B)) + QStringLiteral("\U0001F600\U0001F600")
                                             << QStringLiteral("淘宝店铺-") + QString(23, QChar(0x978B)) + day;
}

void TestWindow::suggestsAFileNameThatFits()
{
    QFETCH(QString, keyword);
    QFETCH(QString, name);
    const QString suggested = window::SuggestedCsvName(keyword, QDate(2026, 12, 15));
    QCOMPARE(suggested, name);
    QVERIFY(suggested.toUtf8().size() <= window::MaxFileNameBytes);
}

void TestWindow::keysReachTheListFromEveryControl()
{
    ScriptedServer server({{OneShopAnswer, Then::Keep}, {QByteArray(), Then::Stall}, {QByteArray(), Then::Stall}});
    auto form = openListOn(server);
    QVERIFY(form);
    QSignalSpy runs(form.get(), &TForm1::searchRunFinished);
    auto* view = form->findChild<QWebEngineView*>();
    auto* keyword = form->findChild<QLineEdit*>(QStringLiteral("m_key"));
    const auto inPage = [&](const QString& script) { return RunPageScript(*view->page(), script).toString(); };
    const QString focusInPage = QStringLiteral("document.activeElement.id");

    // Ctrl+F from the keyword box, and from inside the page, lands in the list's filter.
    keyword->setFocus();
    QTest::keyClick(keyword, Qt::Key_F, Qt::ControlModifier);
    QTRY_COMPARE(inPage(focusInPage), QStringLiteral("filter"));
    QTRY_VERIFY(view->focusProxy()->hasFocus());
    QTest::keyClicks(view->focusProxy(), QStringLiteral("zz"));
    QTRY_COMPARE(inPage(QStringLiteral("document.getElementById('filter').value")), QStringLiteral("zz"));
    QCOMPARE(keyword->text(), QString());
    inPage(QStringLiteral("document.getElementById('export').focus()"));
    QTest::keyClick(view->focusProxy(), Qt::Key_F, Qt::ControlModifier);
    QTRY_COMPARE(inPage(focusInPage), QStringLiteral("filter"));

    // A search that the tool leaves unanswered: the strip says how to end it.
    form->findChild<QPushButton*>(QStringLiteral("m_soso"))->click();
    const QString strip = QStringLiteral("document.getElementById('searching').hidden ? '' : "
                                         "document.getElementById('searching').textContent");
    QTRY_COMPARE(inPage(strip), QStringLiteral("正在搜索…… 取消"));
    // Escape in the filter box clears the filter first, and the search runs on; the next Escape ends it.
    QTest::keyClick(view->focusProxy(), Qt::Key_Escape);
    QTRY_COMPARE(inPage(QStringLiteral("document.getElementById('filter').value")), QString());
    QCOMPARE(runs.size(), 0);
    QTest::keyClick(view->focusProxy(), Qt::Key_Escape);
    QTRY_COMPARE(runs.size(), 1);
    QTRY_COMPARE(inPage(QStringLiteral("document.getElementById('message').textContent")),
                 QStringLiteral("搜索已取消。"));
    QCOMPARE(inPage(QStringLiteral("document.querySelectorAll('#shops > li').length")), QStringLiteral("1"));

    // The strip's own button ends a search too.
    form->findChild<QPushButton*>(QStringLiteral("m_soso"))->click();
    QTRY_COMPARE(inPage(strip), QStringLiteral("正在搜索…… 取消"));
    inPage(QStringLiteral("document.getElementById('cancel').click()"));
    QTRY_COMPARE(runs.size(), 2);
    QCOMPARE(server.requests().size(), 3);
}

void TestWindow::saysWhenNoBrowserOpensALink()
{
    ScriptedServer server(repeated(OneShopAnswer));
    auto form = openListOn(server);
    QVERIFY(form);
    QSignalSpy runs(form.get(), &TForm1::searchRunFinished);
    QList<QUrl> asked;
    bool browser = true;
    bridge::SetOpenUrlHook([&](const QUrl& url) {
        asked.append(url);
        return browser;
    });
    auto* view = form->findChild<QWebEngineView*>();
    // Enter on the focused row opens its link in the desktop's browser.
    RunPageScript(*view->page(), QStringLiteral("document.querySelector('#shops > li').focus()"));
    QTest::keyClick(view->focusProxy(), Qt::Key_Return);
    QTRY_COMPARE(asked, QList<QUrl>{QUrl(QStringLiteral("http://a.test/1"))});
    // Without one, the link is copied instead, and the page says so.
    browser = false;
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(view->focusProxy(), Qt::Key_Return);
    QTRY_COMPARE(asked.size(), 2);
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("http://a.test/1"));
    QTRY_COMPARE(
        RunPageScript(*view->page(), QStringLiteral("document.getElementById('message').textContent")).toString(),
        QStringLiteral("没有可以打开链接的浏览器，链接已复制。"));
    bridge::SetOpenUrlHook({});
    QCOMPARE(runs.size(), 0);
}

void TestWindow::searchesWhatTheKeywordBoxShows()
{
    auto form = openWindow(WritebodyPage);
    QVERIFY(form);
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    auto* keyword = form->findChild<QLineEdit*>(QStringLiteral("m_key"));
    keyword->setFocus();
    QGuiApplication::clipboard()->setText(QStringLiteral("江南\r\n鞋\t包"));
    QTest::keyClick(keyword, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(keyword->text(), QStringLiteral("江南  鞋 包"));
    QSignalSpy runs(form.get(), &TForm1::searchRunFinished);
    QTest::keyClick(keyword, Qt::Key_Return);
    QTRY_COMPARE(runs.size(), 1);
    QVERIFY(m_server->requests().last().head.contains("keyword=%E6%B1%9F%E5%8D%97%20%20%E9%9E%8B%20%E5%8C%85&"));
}

int main(int argc, char* argv[])
{
    window::Application::prepare();
    window::Application app(argc, argv);
    TestWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window.moc"
