#include "FakeStore.h"
#include "PageScript.h"
#include "ScriptedServer.h"
#include "ThrowawayStore.h"
#include "Unit1.h"
#include "WindowTestMain.h"
#include "bridge/ResultsPage.h"
#include "history/SearchHistory.h"
#include "settings/AppSettings.h"
#include "skin/CaptionButton.h"
#include "skin/SkinFrame.h"
#include "window/BadgeList.h"
#include "window/FileDialogs.h"
#include "window/ListExport.h"
#include "window/MessageBoxes.h"
#include "window/SettingsDialog.h"
#include "window/WindowGeometry.h"
#include "window/WindowPlacement.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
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

// A page of the tool's answer with shops named by the letters given (each with a link of its own), as the tool
// writes it (entities for quotes).
QByteArray shopsPage(const QByteArray& letters, int total)
{
    QByteArray shops;
    for (const char letter : letters)
        shops += "{&quot;shop_title&quot;:&quot;店" + QByteArray(1, letter) +
                 "&quot;,&quot;click_url&quot;:&quot;http://a.test/" + QByteArray(1, letter) +
                 "&quot;,&quot;seller_credit&quot;:&quot;3&quot;},";
    shops.chop(1);
    return answer("{&quot;taobaoke_shops_get_response&quot;:{&quot;taobaoke_shops&quot;:{&quot;taobaoke_shop&quot;:[" +
                  shops + "]},&quot;total_results&quot;:" + QByteArray::number(total) + "}}");
}

// The desktop's browser while it lives: it takes the links the window hands it, and opens them (or not, as set).
struct BrowserStandIn
{
    BrowserStandIn()
    {
        bridge::SetOpenUrlHook([this](const QUrl& url) {
            asked.append(url);
            return opens;
        });
    }
    ~BrowserStandIn() { bridge::SetOpenUrlHook({}); }
    BrowserStandIn(const BrowserStandIn&) = delete;
    BrowserStandIn& operator=(const BrowserStandIn&) = delete;

    QList<QUrl> asked;
    bool opens = true;
};

// The page number a request asked for: 1 for a request without one.
int pageOf(const ScriptedServer::Request& request)
{
    const QByteArray line = request.head.left(request.head.indexOf("\r\n"));
    const auto at = line.indexOf("&page_no=");
    return at < 0 ? 1 : line.mid(at + 9, line.indexOf(' ', at) - at - 9).toInt();
}

// One shop with a link, as the tool writes it (entities for quotes).
const QByteArray OneShopAnswer =
    answer(R"({&quot;taobaoke_shops_get_response&quot;:{&quot;taobaoke_shops&quot;:{&quot;taobaoke_shop&quot;:[)"
           R"({&quot;shop_title&quot;:&quot;江南&quot;,&quot;click_url&quot;:&quot;http://a.test/1&quot;,)"
           R"(&quot;seller_credit&quot;:&quot;3&quot;}]},&quot;total_results&quot;:1}})");

// Sees a key reach a widget, before the widget takes it.
class KeyWatch : public QObject
{
public:
    KeyWatch(QWidget* widget, int key)
        : m_key(key)
    {
        widget->installEventFilter(this);
    }
    bool seen = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == m_key)
            seen = true;
        return false;
    }

private:
    int m_key;
};

struct ShownBox
{
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
};

// A fake secret store in place of the plugin while it lives, and the settings file's key put back after it: a key
// kept in the store leaves the file, which the other tests read it from.
class StoreInPlace
{
public:
    explicit StoreInPlace(QString file)
        : m_file(std::move(file))
        , m_fileKey(QSettings(m_file, QSettings::IniFormat).value(QStringLiteral("AppKey")))
    {
        settings::UseStoreBackend(&store);
    }
    ~StoreInPlace()
    {
        settings::UseStoreBackend(nullptr);
        QSettings(m_file, QSettings::IniFormat).setValue(QStringLiteral("AppKey"), m_fileKey);
    }
    StoreInPlace(const StoreInPlace&) = delete;
    StoreInPlace& operator=(const StoreInPlace&) = delete;

    FakeStore store;

private:
    QString m_file;
    QVariant m_fileKey;
};

} // namespace

class TestWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void placesTheControls();
    void startsWithTheDefaults();
    void startsWithASearch_data();
    void startsWithASearch();
    void enterSearchesFromEveryControl_data();
    void enterSearchesFromEveryControl();
    void ordersTheCreditRange();
    void handsAnEmptyTextWhenTheToolIsAway();
    void handsHostileTextOverUnchanged_data();
    void handsHostileTextOverUnchanged();
    void showsALargeListWithoutFailing();
    void staysLiveWhileTheToolIsSilent();
    void enterInThePageStartsNothing();
    void comesBackWhenThePageProcessDies();
    void keepsToThePagesOwnFolder();
    void savesTheListAsCsv();
    void namesWhatAScreenReaderReads();
    void captionMovesMinimisesAndCloses();
    void growsFromItsBorder();
    void opensAtTheSizeItWasClosedAt();
    void reportsErrorsThatEscapeHandlers_data();
    void reportsErrorsThatEscapeHandlers();
    void settingsDialogChecksWhatIsTyped_data();
    void settingsDialogChecksWhatIsTyped();
    void settingsDialogWaitsForTheStoreLive();
    void settingsDialogAsksBeforeForgetting_data();
    void settingsDialogAsksBeforeForgetting();
    void settingsDialogKeepsWhetherTheFiguresShow();
    void savesTheKeyWhileASearchRuns();
    void keepsTheKeyWhereItWasLastSent();
    void startsWhileTheStoreIsSilent();
    void savesTheKeyFromTheSettingsDialog_data();
    void savesTheKeyFromTheSettingsDialog();
    void warnsOnceAboutAKeyFileOthersCanRead();
    void keysReachTheListFromEveryControl();
    void loadsTheRestOfASearch();
    void retriesAPageThatFailed();
    void stopsLoadingWhenAsked_data();
    void stopsLoadingWhenAsked();
    void saysWhenNoBrowserOpensALink();
    void searchesWhatTheKeywordBoxShows();
    void remembersWhatChangedSinceTheLastSearch();
    void keepsMarksAndOpensTheRowsTaken();
    void showsTheSearchesKept();
    void closesAtOnceWithHistoryJobsQueued();
    void searchesWithTheFigureInputs();

private:
    // A window of its own, after its first, automatic search: for what only a window's start shows.
    std::unique_ptr<TForm1> openWindow(std::optional<settings::AppSettings> settings, const QUrl& page,
                                       const QString& historyPath = history::SearchHistory::DefaultPath());
    // The shared window on the test page, its inputs and the page's records as at start, searching `server`, active.
    TForm1* testPageOn(const ScriptedServer& server);
    // The shared window on the results page, searching `server`, active, after a search that lists its answer.
    TForm1* listOn(const ScriptedServer& server);
    TForm1* ready(TForm1& form, const ScriptedServer& server);
    std::unique_ptr<TForm1> windowWithHistory(const ScriptedServer& server, const QString& path);
    window::SettingsDialog* keySentToTheStore(TForm1* form, const FakeStore& store);
    // The settings file's, searching the tool at `apiHost`.
    settings::AppSettings settingsFor(const QString& apiHost) const;
    settings::AppSettings settingsFor(const ScriptedServer& server) const;
    QString settingsFile() const { return m_config.filePath(QStringLiteral("quendrix/quendrix.conf")); }

    QTemporaryDir m_config;
    std::unique_ptr<ScriptedServer> m_server;
    QList<ShownBox> m_boxes;
    // Every test that needs no fresh start shares these two: a Qt WebEngine window takes seconds to come up.
    std::unique_ptr<TForm1> m_testPage;
    std::unique_ptr<TForm1> m_list;
};

void TestWindow::initTestCase()
{
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    qputenv("XDG_STATE_HOME", m_config.filePath(QStringLiteral("state")).toLocal8Bit());
    // The searches the windows keep go here, never into the user's history.
    qputenv("XDG_DATA_HOME", m_config.filePath(QStringLiteral("data")).toLocal8Bit());
    m_server =
        std::make_unique<ScriptedServer>(repeated(answer("{&quot;click_url&quot;:&quot;x?pid=mm_31415926&quot;}")));
    {
        QSettings file(settingsFile(), QSettings::IniFormat);
        file.setValue(QStringLiteral("AppKey"), QStringLiteral("%E4%B8%AD%E6%96%87%E6%B5%8B%E8%AF%95"));
        file.setValue(QStringLiteral("ApiHost"), QStringLiteral("127.0.0.1:%1").arg(m_server->port()));
    }
    // As the manual writes it: a file that only its owner reads draws no warning.
    QFile::setPermissions(settingsFile(), QFile::ReadOwner | QFile::WriteOwner);
    window::SetMessageBoxHook([this](QMessageBox& box) {
        m_boxes.append({box.text(), box.windowTitle(), box.icon(), int(box.buttons().size())});
    });
    m_testPage = openWindow(settingsFor(*m_server), WritebodyPage);
    m_list = openWindow(settingsFor(*m_server), bridge::ResultsPageAddress);
    QVERIFY(m_testPage && m_list);
}

void TestWindow::cleanup()
{
    m_boxes.clear();
}

settings::AppSettings TestWindow::settingsFor(const QString& apiHost) const
{
    settings::AppSettings loaded = settings::LoadSettings();
    loaded.search.apiHost = apiHost;
    return loaded;
}

settings::AppSettings TestWindow::settingsFor(const ScriptedServer& server) const
{
    return settingsFor(QStringLiteral("127.0.0.1:%1").arg(server.port()));
}

std::unique_ptr<TForm1> TestWindow::openWindow(std::optional<settings::AppSettings> settings, const QUrl& page,
                                               const QString& historyPath)
{
    auto form = std::make_unique<TForm1>(std::move(settings), page, historyPath);
    QSignalSpy runs(form.get(), &TForm1::searchRunFinished);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        return {};
    if (!QTest::qWaitFor([&] { return runs.size() >= 1; }, 20000))
        return {};
    return form;
}

TForm1* TestWindow::ready(TForm1& form, const ScriptedServer& server)
{
    form.useSettings(settingsFor(server));
    form.findChild<QLineEdit*>(QStringLiteral("m_key"))->clear();
    form.findChild<QCheckBox*>(QStringLiteral("m_mall"))->setChecked(false);
    form.findChild<QComboBox*>(QStringLiteral("m_sr"))->setCurrentIndex(4);
    form.findChild<QComboBox*>(QStringLiteral("m_er"))->setCurrentIndex(19);
    form.activateWindow();
    return QTest::qWaitForWindowActive(&form) ? &form : nullptr;
}

TForm1* TestWindow::testPageOn(const ScriptedServer& server)
{
    RunPageScript(*m_testPage->findChild<QWebEngineView*>()->page(),
                  QStringLiteral("for (const list of [received, statuses, notices, queries, keys]) list.length = 0"));
    return ready(*m_testPage, server);
}

TForm1* TestWindow::listOn(const ScriptedServer& server)
{
    if (!ready(*m_list, server))
        return nullptr;
    QSignalSpy runs(m_list.get(), &TForm1::searchRunFinished);
    m_list->findChild<QPushButton*>(QStringLiteral("m_soso"))->click();
    return QTest::qWaitFor([&] { return runs.size() >= 1; }, 20000) ? m_list.get() : nullptr;
}

void TestWindow::placesTheControls()
{
    TForm1* form = testPageOn(*m_server);
    QVERIFY(form);
    QCOMPARE(form->size(), QSize(481, 426));
    QCOMPARE(form->minimumSize(), QSize(481, 426));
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

    QWidget* web = form->findChild<QWidget*>(QStringLiteral("m_web"));
    form->findChild<QWidget*>(QStringLiteral("m_sr"))->setFocus();
    QStringList tabOrder;
    for (int i = 0; i < 6; ++i) {
        QWidget* focus = QApplication::focusWidget();
        tabOrder.append(web->isAncestorOf(focus) ? web->objectName() : focus->objectName());
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    QCOMPARE(tabOrder, (QStringList{QStringLiteral("m_sr"), QStringLiteral("m_er"), QStringLiteral("m_key"),
                                    QStringLiteral("m_mall"), QStringLiteral("m_soso"), QStringLiteral("m_web")}));
}

// A window of its own: where it stands, what its inputs hold and where the focus is are the start's.
void TestWindow::startsWithTheDefaults()
{
    auto form = openWindow(settingsFor(*m_server), WritebodyPage);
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

void TestWindow::startsWithASearch_data()
{
    QTest::addColumn<QUrl>("page");
    QTest::addColumn<QString>("apiHost"); // empty: the test's server
    QTest::addColumn<QStringList>("received");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("loadsItsSettings"); // as the program starts it: the store read while the page loads
    const QStringList shown{QStringLiteral("{\"click_url\":\"x?pid=mm_27182818\"}")};
    const auto none = QMessageBox::NoIcon;

    QTest::newRow("the page shows the answer")
        << WritebodyPage << QString() << shown << QString() << none << QString() << false;
    QTest::newRow("the first search waits for the settings")
        << WritebodyPage << QString() << shown << QString() << none << QString() << true;
    QTest::newRow("a page without writebody")
        << NoWritebodyPage << QString() << QStringList() << FailureMessage << none << QString() << false;
    QTest::newRow("writebody throws") << ThrowingPage << QString() << shown << FailureMessage << none << QString()
                                      << false;
    QTest::newRow("a page that cannot be loaded") << QUrl(QStringLiteral("qrc:/testpages/missing.html")) << QString()
                                                  << QStringList() << FailureMessage << none << QString() << false;
    QTest::newRow("a malformed host setting")
        << WritebodyPage << QStringLiteral("no host:x") << QStringList{QString()}
        << QStringLiteral("设置文件 %1 中的 ApiHost 值“no host:x”不是“主机”或“主机:端口”，改正之前搜索不会有结果。")
               .arg(settingsFile())
        << QMessageBox::Critical << QStringLiteral("bad-host") << false;
}

// A window of its own for each row: the search its start makes, and how the start reports what went wrong.
void TestWindow::startsWithASearch()
{
    QFETCH(QUrl, page);
    QFETCH(QString, apiHost);
    QFETCH(QStringList, received);
    QFETCH(QString, box);
    QFETCH(QMessageBox::Icon, icon);
    QFETCH(QString, status);
    QFETCH(bool, loadsItsSettings);
    const auto before = m_server->requests().size();
    std::optional<settings::AppSettings> given;
    if (!loadsItsSettings)
        given = apiHost.isEmpty() ? settingsFor(*m_server) : settingsFor(apiHost);
    auto form = openWindow(given, page);
    QVERIFY(form);

    const auto requests = m_server->requests();
    QCOMPARE(requests.size(), before + (apiHost.isEmpty() ? 1 : 0));
    if (apiHost.isEmpty())
        QVERIFY(
            requests.last().head.contains("&cid=0&start_credit=5heart&end_credit=5goldencrown&pid=31415926 HTTP/1.1"));
    auto* view = form->findChild<QWebEngineView*>();
    QCOMPARE(receivedByPage(view->page()), received);
    QCOMPARE(m_boxes.size(), box.isEmpty() ? 0 : 1);
    if (!box.isEmpty()) {
        QCOMPARE(m_boxes.first().text, box);
        QCOMPARE(m_boxes.first().title, QStringLiteral("Quendrix V1.0版"));
        QCOMPARE(m_boxes.first().icon, icon);
        QCOMPARE(m_boxes.first().buttons, 1);
    }
    if (!status.isEmpty())
        QTRY_COMPARE(RunPageScript(*view->page(), QStringLiteral("window.statuses.join()")).toString(), status);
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
    TForm1* form = testPageOn(*m_server);
    QVERIFY(form);
    auto* widget = form->findChild<QWidget*>(control);
    widget->setFocus();
    QSignalSpy runs(form, &TForm1::searchRunFinished);
    QTest::keyClick(widget, Qt::Key_Return);
    QTRY_COMPARE(runs.size(), 1);
    QTest::keyClick(widget, Qt::Key_Enter);
    QTRY_COMPARE(runs.size(), 2);
    // A search starts as the key is handled, and shows the busy cursor at once: Escape starts none.
    const auto before = m_server->requests().size();
    QTest::keyClick(widget, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents();
    QVERIFY(form->findChild<QWebEngineView*>()->cursor().shape() != Qt::BusyCursor);
    QCOMPARE(runs.size(), 2);
    QCOMPARE(m_server->requests().size(), before);
}

void TestWindow::ordersTheCreditRange()
{
    TForm1* form = testPageOn(*m_server);
    QVERIFY(form);
    QSignalSpy runs(form, &TForm1::searchRunFinished);
    auto* lowest = form->findChild<QComboBox*>(QStringLiteral("m_sr"));
    auto* highest = form->findChild<QComboBox*>(QStringLiteral("m_er"));
    lowest->setCurrentIndex(19);
    highest->setCurrentIndex(4);
    form->findChild<QLineEdit*>(QStringLiteral("m_key"))->setText(QStringLiteral("中文 &"));
    form->findChild<QCheckBox*>(QStringLiteral("m_mall"))->setChecked(true);
    form->findChild<QPushButton*>(QStringLiteral("m_soso"))->click();

    QTRY_COMPARE(runs.size(), 1);
    QCOMPARE(lowest->currentIndex(), 4);
    QCOMPARE(highest->currentIndex(), 19);
    QVERIFY(m_server->requests().last().head.contains(
        "&keyword=%E4%B8%AD%E6%96%87%20%26&only_mall=true&start_credit=5heart&end_credit=5goldencrown&pid="));
}

void TestWindow::handsAnEmptyTextWhenTheToolIsAway()
{
    TForm1* form = testPageOn(*m_server);
    QVERIFY(form);
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    form->useSettings(settingsFor(QStringLiteral("127.0.0.1:%1").arg(probe.serverPort())));
    probe.close();
    QSignalSpy runs(form, &TForm1::searchRunFinished);
    form->findChild<QPushButton*>(QStringLiteral("m_soso"))->click();
    QTRY_COMPARE(runs.size(), 1);
    QCOMPARE(receivedByPage(form->findChild<QWebEngineView*>()->page()), QStringList{QString()});
    QVERIFY(m_boxes.isEmpty());
}

void TestWindow::handsHostileTextOverUnchanged_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::newRow("one literal") << QByteArray();
    // A long text goes in pieces of a million characters; this one is cut inside a surrogate pair, and its hostile
    // part stands in the next piece.
    QTest::newRow("in pieces") << QByteArray(999999, 'x') + "\xF0\x9F\x98\x80";
}

void TestWindow::handsHostileTextOverUnchanged()
{
    QFETCH(QByteArray, before);
    // Control characters stand in the script's string literal as themselves; quotes, backslashes and line
    // terminators are escaped.
    const QByteArray controls("\x00\x01\x1b\x7f\r\n\t\"\\\xE2\x80\xA9\x1f", 13);
    const QByteArray hostile = "a&quot;b'c\\d</script><img src=x onerror=\"window.received.push('run')\">"
                               "\xE2\x80\xA8${x}\x60\\u0041" +
                               controls;
    ScriptedServer server(repeated(answer(before + hostile)));
    TForm1* form = testPageOn(server);
    QVERIFY(form);
    QSignalSpy runs(form, &TForm1::searchRunFinished);
    form->findChild<QPushButton*>(QStringLiteral("m_soso"))->click();
    QTRY_COMPARE(runs.size(), 1);
    QCOMPARE(receivedByPage(form->findChild<QWebEngineView*>()->page()),
             QStringList{QString::fromUtf8(before +
                                           "a\"b'c\\d</script><img src=x onerror=\"window.received.push('run')\">"
                                           "\xE2\x80\xA8${x}\x60\\u0041" +
                                           controls)});
}

void TestWindow::showsALargeListWithoutFailing()
{
    // 300,000 shops, which took this machine's window 7.2 s in one page call: against a limit of 3 s, a page that
    // takes its text and draws it is still a search that succeeded.
    constexpr int Shops = 300000;
    QByteArray shops;
    for (int i = 0; i < Shops; ++i)
        shops += "{&quot;shop_title&quot;:&quot;江南鞋包旗舰店" + QByteArray::number(i) +
                 "&quot;,&quot;click_url&quot;:&quot;http://a.test/" + QByteArray::number(i) +
                 "&quot;,&quot;seller_credit&quot;:&quot;" + QByteArray::number(i % 20 + 1) +
                 "&quot;,&quot;shop_type&quot;:&quot;B&quot;},";
    shops.chop(1);
    ScriptedServer server(repeated(answer("{&quot;taobaoke_shops_get_response&quot;:{&quot;taobaoke_shops&quot;:{"
                                          "&quot;taobaoke_shop&quot;:[" +
                                          shops + "]},&quot;total_results&quot;:" + QByteArray::number(Shops) + "}}"),
                                   1));
    TForm1* form = ready(*m_list, server);
    QVERIFY(form);
    form->setPageCallTimeout(std::chrono::seconds(3));
    const auto restore = qScopeGuard([form] { form->setPageCallTimeout(run::PageCallTimeout); });
    QSignalSpy runs(form, &TForm1::searchRunFinished);
    form->findChild<QPushButton*>(QStringLiteral("m_soso"))->click();
    QVERIFY(runs.wait(120000));
    QCOMPARE(m_boxes.size(), 0);
    QCOMPARE(RunPageScript(*form->findChild<QWebEngineView*>()->page(),
                           QStringLiteral("document.getElementById('summary').textContent"))
                 .toString(),
             QStringLiteral("共 300000 家店铺"));
}

void TestWindow::staysLiveWhileTheToolIsSilent()
{
    ScriptedServer silent(QList<ScriptedServer::Reply>(3, {QByteArray(), Then::Stall}));
    TForm1* form = testPageOn(silent);
    QVERIFY(form);
    QSignalSpy runs(form, &TForm1::searchRunFinished);
    form->findChild<QPushButton*>(QStringLiteral("m_soso"))->click();
    auto* view = form->findChild<QWebEngineView*>();
    const auto statuses = [&] { return RunPageScript(*view->page(), QStringLiteral("window.statuses.join()")); };

    // The page keeps answering while the search waits for the tool, and shows that one is under way.
    QTRY_COMPARE(statuses().toString(), QStringLiteral("searching"));
    QCOMPARE(view->cursor().shape(), Qt::BusyCursor);

    // Searching again gives the silent search up and asks anew.
    form->findChild<QPushButton*>(QStringLiteral("m_soso"))->click();
    QTRY_COMPARE(silent.requests().size(), 2);
    QCOMPARE(runs.size(), 0);

    QTest::keyClick(form->findChild<QLineEdit*>(QStringLiteral("m_key")), Qt::Key_Escape);
    QTRY_COMPARE(runs.size(), 1);
    QTRY_VERIFY(statuses().toString().endsWith(QStringLiteral("cancelled")));
    QVERIFY(receivedByPage(view->page()).isEmpty());
    QVERIFY(view->cursor().shape() != Qt::BusyCursor);
    QVERIFY(m_boxes.isEmpty());
}

void TestWindow::enterInThePageStartsNothing()
{
    TForm1* form = testPageOn(*m_server);
    QVERIFY(form);
    auto* view = form->findChild<QWebEngineView*>();
    QWidget* surface = view->focusProxy();
    QVERIFY(surface);
    QSignalSpy runs(form, &TForm1::searchRunFinished);
    const auto before = m_server->requests().size();

    // The page leaves Enter unused, and the view hands it back to the window: the window must let it be.
    KeyWatch handedBack(form, Qt::Key_Return);
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(100, 100));
    QTRY_VERIFY(surface->hasFocus());
    QTest::keyClick(surface, Qt::Key_Return);
    QTRY_COMPARE(RunPageScript(*view->page(), QStringLiteral("window.keys.join()")).toString(),
                 QStringLiteral("Enter"));
    QTRY_VERIFY(handedBack.seen);
    // A search would have started as the window took the key: its busy cursor comes at once.
    QVERIFY(view->cursor().shape() != Qt::BusyCursor);
    QCOMPARE(runs.size(), 0);
    QCOMPARE(m_server->requests().size(), before);
}

// A window of its own: its page's process is killed.
void TestWindow::comesBackWhenThePageProcessDies()
{
    auto form = openWindow(settingsFor(*m_server), WritebodyPage);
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
    TForm1* form = testPageOn(*m_server);
    QVERIFY(form);
    auto* page = form->findChild<QWebEngineView*>()->page();
    QSignalSpy loads(page, &QWebEnginePage::loadFinished);
    QSignalSpy runs(form, &TForm1::searchRunFinished);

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
    TForm1* form = listOn(server);
    QVERIFY(form);
    QSignalSpy runs(form, &TForm1::searchRunFinished);
    form->findChild<QLineEdit*>(QStringLiteral("m_key"))->setText(QStringLiteral("江南/鞋"));
    form->findChild<QPushButton*>(QStringLiteral("m_soso"))->click();
    QTRY_COMPARE(runs.size(), 1);

    QTemporaryDir folder;
    QString suggested;
    const QString saved = folder.filePath(QStringLiteral("shops.csv"));
    // The person takes their time to choose: the window does not wait on the dialog, so a search runs and ends
    // meanwhile, and nothing fails for it.
    window::PathAnswer answer;
    // The hooks point into this frame: they go with it, however the test ends.
    const auto noSaveHook = qScopeGuard([] { window::SetSaveFileHook({}); });
    window::SetSaveFileHook([&](const QString& path, window::PathAnswer later) {
        suggested = path;
        answer = std::move(later);
    });
    auto* page = form->findChild<QWebEngineView*>()->page();
    RunPageScript(*page, QStringLiteral("document.getElementById('export').click()"));
    QTRY_VERIFY(answer);
    form->findChild<QPushButton*>(QStringLiteral("m_soso"))->click();
    QVERIFY(runs.wait());
    QVERIFY(m_boxes.isEmpty());
    answer(saved);
    QTRY_VERIFY(QFile(saved).size() > 0);
    // Each saving says how it ended; a folder that cannot hold the file (its parent is a file) is no success.
    const QString message = QStringLiteral("document.getElementById('message').textContent");
    QTRY_COMPARE(RunPageScript(*page, message).toString(),
                 QStringLiteral("已导出 2 家店铺到 %1。").arg(QDir::toNativeSeparators(saved)));
    const auto choose = [](const QString& path) {
        return [path](const QString&, const window::PathAnswer& answer) { answer(path); };
    };
    window::SetSaveFileHook(choose(saved + QStringLiteral("/under-a-file/shops.csv")));
    RunPageScript(*page, QStringLiteral("document.getElementById('export').click()"));
    QTRY_COMPARE(RunPageScript(*page, message).toString(),
                 QStringLiteral("未能导出：无法建立文件夹 %1。")
                     .arg(QDir::toNativeSeparators(saved + QStringLiteral("/under-a-file"))));
    // A name typed without ".csv" gets it; a name with double quotes is saved as typed.
    window::SetSaveFileHook(choose(folder.filePath(QStringLiteral("江南"))));
    RunPageScript(*page, QStringLiteral("document.getElementById('export').click()"));
    QTRY_VERIFY(QFile(folder.filePath(QStringLiteral("江南.csv"))).size() > 0);
    window::SetSaveFileHook(choose(folder.filePath(QStringLiteral("a\"b\".csv"))));
    RunPageScript(*page, QStringLiteral("document.getElementById('export').click()"));
    QTRY_VERIFY(QFile(folder.filePath(QStringLiteral("a\"b\".csv"))).size() > 0);
    // With no row shown, there is nothing to save, and no dialog asks where.
    window::SetSaveFileHook([&](const QString&, const window::PathAnswer&) {
        QTest::qFail("no file dialog for an empty list", __FILE__, __LINE__);
    });
    RunPageScript(*page,
                  QStringLiteral("const f = document.getElementById('filter'); f.value = 'zzz';"
                                 "f.dispatchEvent(new Event('input')); document.getElementById('export').click()"));
    QTRY_COMPARE(RunPageScript(*page, message).toString(), QStringLiteral("没有可导出的店铺。"));

    QVERIFY2(QFileInfo(suggested).fileName().startsWith(QStringLiteral("淘宝店铺-江南_鞋-")), qPrintable(suggested));
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(),
             QByteArray("\xEF\xBB\xBF"
                        "店铺名称,信用等级,信用级别,信用,商城,链接,标记,备注\r\n"
                        "\"江南, \"\"鞋\"\"\",3crown,13,3个蓝冠,是,http://s.click.taobao.com/t?e=1,,\r\n"
                        "'=1+2,2heart,2,2个红心,否,,,\r\n"));
}

void TestWindow::namesWhatAScreenReaderReads()
{
    TForm1* form = testPageOn(*m_server);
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
    TForm1* form = testPageOn(*m_server);
    QVERIFY(form);
    // It ends closed; the next test finds it open again.
    const auto showAgain = qScopeGuard([form] { form->show(); });
    auto* frame = form->findChild<skin::SkinFrame*>();
    QVERIFY(frame);

    const QStringList menu = [&] {
        QStringList texts;
        for (const QAction* action : frame->windowMenu()->actions())
            texts.append(action->isSeparator() ? QStringLiteral("-")
                                               : action->text() + u'|' + action->shortcut().toString());
        return texts;
    }();
    QCOMPARE(menu, (QStringList{QStringLiteral("设置…|Ctrl+,"), QStringLiteral("搜索历史…|Ctrl+H"), QStringLiteral("-"),
                                QStringLiteral("Mi&nimize|"), QStringLiteral("最大化|"), QStringLiteral("还原|"),
                                QStringLiteral("-"), QStringLiteral("&Close|Alt+F4")}));

    // Without a window manager the caption moves the window by the mouse's way.
    const QPoint start = form->pos();
    const QPoint grip(100, skin::SkinFrame::CaptionHeight / 2);
    QTest::mousePress(frame, Qt::LeftButton, {}, grip);
    QTest::mouseMove(frame, grip + QPoint(30, 20));
    QTest::mouseRelease(frame, Qt::LeftButton, {}, grip + QPoint(30, 20));
    QTRY_COMPARE(form->pos(), start + QPoint(30, 20));

    // A double click on the caption maximises the window and restores it; the menu offers the other state. Without
    // a window manager the window takes the screen less its panels by itself, and its edges size it again after.
    const QRect normal = form->geometry();
    const QRect whole = form->screen()->availableGeometry();
    QTest::mouseDClick(frame, Qt::LeftButton, {}, grip);
    QTRY_COMPARE(form->geometry(), whole);
    emit frame->windowMenu()->aboutToShow();
    QVERIFY(!frame->windowMenu()->actions().at(4)->isEnabled());
    QVERIFY(frame->windowMenu()->actions().at(5)->isEnabled());
    frame->windowMenu()->actions().at(5)->trigger();
    QTRY_COMPARE(form->geometry(), normal);
    emit frame->windowMenu()->aboutToShow();
    frame->windowMenu()->actions().at(4)->trigger();
    QTRY_COMPARE(form->geometry(), whole);
    QTest::mouseDClick(frame, Qt::LeftButton, {}, grip);
    QTRY_COMPARE(form->geometry(), normal);
    const QPoint corner(frame->width() - 2, frame->height() - 2);
    QTest::mousePress(frame, Qt::LeftButton, {}, corner);
    QTest::mouseMove(frame, corner + QPoint(20, 10));
    QTest::mouseRelease(frame, Qt::LeftButton, {}, corner + QPoint(20, 10));
    QTRY_COMPARE(form->size(), normal.size() + QSize(20, 10));
    form->resize(normal.size());

    frame->minimizeButton()->click();
    QTRY_VERIFY(form->windowState() & Qt::WindowMinimized);
    form->showNormal();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    // Alt+Space opens the window menu from any control, as the desktop's own frames do, and Enter takes its first
    // item.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space, Qt::AltModifier);
    QTRY_VERIFY(frame->windowMenu()->isVisible());
    QTest::keyClick(frame->windowMenu(), Qt::Key_Return);
    window::SettingsDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = form->findChild<window::SettingsDialog*>()) && dialog->isVisible());
    dialog->reject();
    QTRY_VERIFY(!form->findChild<window::SettingsDialog*>());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space, Qt::AltModifier);
    QTRY_VERIFY(frame->windowMenu()->isVisible());
    QTest::keyClick(frame->windowMenu(), Qt::Key_Escape);
    QTRY_VERIFY(!frame->windowMenu()->isVisible());
    QTest::keyClick(form, Qt::Key_F4, Qt::AltModifier);
    QTRY_VERIFY(!form->isVisible());
}

// The border's corner drags the window larger: the controls stay, the results page takes the room added, and no
// drag makes it smaller than it opens. The room shows at least 25 rows at 1024×768.
void TestWindow::growsFromItsBorder()
{
    ScriptedServer server(repeated(shopsPage("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN", 40)));
    TForm1* form = listOn(server);
    QVERIFY(form);
    const auto backToStart = qScopeGuard([form] { form->resize(form->minimumSize()); });
    auto* frame = form->findChild<skin::SkinFrame*>();
    auto* web = form->findChild<QWebEngineView*>();
    const QRect keyword = form->findChild<QLineEdit*>(QStringLiteral("m_key"))->geometry();
    const auto drag = [&](QPoint by) {
        const QPoint corner(frame->width() - 2, frame->height() - 2);
        QTest::mousePress(frame, Qt::LeftButton, {}, corner);
        QTest::mouseMove(frame, corner + by);
        QTest::mouseRelease(frame, Qt::LeftButton, {}, corner + by);
    };

    QCOMPARE(frame->cursor().shape(), Qt::ArrowCursor);
    // Sent to the frame itself: the pointer of the virtual display may lie over another test's window.
    const QPointF edge(frame->width() - 2, frame->height() / 2);
    QMouseEvent hover(QEvent::MouseMove, edge, frame->mapToGlobal(edge), Qt::NoButton, {}, {});
    QApplication::sendEvent(frame, &hover);
    QCOMPARE(frame->cursor().shape(), Qt::SizeHorCursor);
    drag(QPoint(300, 200));
    QTRY_COMPARE(form->size(), QSize(781, 626));
    QCOMPARE(frame->size(), form->size());
    QCOMPARE(web->geometry(), QRect(5, 56, 762, 532));
    QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("m_key"))->geometry(), keyword);
    QTRY_COMPARE(RunPageScript(*web->page(), QStringLiteral("window.innerWidth")).toInt(), 762);
    drag(QPoint(-600, -600));
    QTRY_COMPARE(form->size(), QSize(481, 426));

    form->resize(1024, 768);
    QTRY_COMPARE(RunPageScript(*web->page(), QStringLiteral("window.innerHeight")).toInt(), web->height());
    QVERIFY2(RunPageScript(*web->page(), QStringLiteral("rowsPerPage() + 1")).toInt() >= 25,
             qPrintable(QString::number(web->height())));
}

// The size a window is closed at is the next window's, from a state file of its own: the person's settings file,
// with the comments they wrote in it, is not written for it.
void TestWindow::opensAtTheSizeItWasClosedAt()
{
    auto form = std::make_unique<TForm1>(settingsFor(*m_server), WritebodyPage);
    const auto forget = qScopeGuard([] { QFile::remove(window::WindowStateFile()); });
    const auto contents = [this] {
        QFile file(settingsFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = contents();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->resize(700, 600);
    QTRY_COMPARE(form->size(), QSize(700, 600));
    form->close();
    QVERIFY(window::WindowStateFile().startsWith(m_config.path()));
    QVERIFY(QSettings(window::WindowStateFile(), QSettings::IniFormat).contains(QStringLiteral("Window/Geometry")));
    QCOMPARE(contents(), before);

    TForm1 next(settingsFor(*m_server), WritebodyPage);
    next.show();
    QVERIFY(QTest::qWaitForWindowExposed(&next));
    QCOMPARE(next.size(), QSize(700, 600));
    QCOMPARE(next.findChild<QWidget*>(QStringLiteral("m_web"))->size(), QSize(681, 506));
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

void TestWindow::settingsDialogChecksWhatIsTyped_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("kept"); // the setting saved, where the host is good
    QTest::newRow("empty: the built-in host") << QString() << QString() << QString();
    QTest::newRow("address and port") << QStringLiteral("127.0.0.1:8080") << QString()
                                      << QStringLiteral("127.0.0.1:8080");
    QTest::newRow("a name") << QStringLiteral("gw.api.example") << QString() << QStringLiteral("gw.api.example");
    QTest::newRow("the stand-in's address as it prints it")
        << QStringLiteral("http://127.0.0.1:18457/") << QString() << QStringLiteral("127.0.0.1:18457");
    QTest::newRow("https is not spoken") << QStringLiteral("https://127.0.0.1:18457/")
                                         << QStringLiteral(
                                                "只能经 http 访问搜索服务：请只填写主机和端口，不带“https://”。")
                                         << QString();
    QTest::newRow("a path") << QStringLiteral("http://127.0.0.1:18457/apitools")
                            << QStringLiteral("请只填写主机和端口，不带路径“/apitools”。") << QString();
    QTest::newRow("an IPv6 address") << QStringLiteral("::1")
                                     << QStringLiteral("不支持 IPv6 地址：请填写主机名或 IPv4 地址。") << QString();
    QTest::newRow("a port without a host")
        << QStringLiteral(":8080") << QStringLiteral("请在端口前填写主机名或 IPv4 地址。") << QString();
    QTest::newRow("a space in the name") << QStringLiteral("no host:8080")
                                         << QStringLiteral("“no host”不是主机名或 IPv4 地址。") << QString();
    QTest::newRow("a number that resolvers read as an address")
        << QStringLiteral("127.1") << QStringLiteral("“127.1”不是主机名或 IPv4 地址。") << QString();
    QTest::newRow("port 0") << QStringLiteral("host:0") << QStringLiteral("端口须是 1 到 65535 之间的数字。")
                            << QString();
    QTest::newRow("port too large") << QStringLiteral("host:65536")
                                    << QStringLiteral("端口须是 1 到 65535 之间的数字。") << QString();
}

void TestWindow::settingsDialogChecksWhatIsTyped()
{
    QFETCH(QString, host);
    QFETCH(QString, problem);
    QFETCH(QString, kept);
    QList<window::SettingsChoice> saved;
    std::optional<QString> failure = QStringLiteral("磁盘已满。");
    settings::AppSettings current;
    current.search.apiHost = QStringLiteral("127.0.0.1:1");
    window::SettingsDialog dialog(
        current,
        [&](const window::SettingsChoice& choice, std::function<void(std::optional<QString>)> done) {
            saved.append(choice);
            done(failure);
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

    // The reason's line keeps its room: the dialog does not grow and shrink while a host is typed.
    QTRY_COMPARE(dialog.height(), dialog.heightForWidth(dialog.width()));
    const int height = dialog.height();
    apiHost->setText(host);
    QCoreApplication::processEvents();
    QCOMPARE(dialog.height(), height);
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
    QCOMPARE(saved.first().apiHost, kept);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("m_problem"))->text(), QStringLiteral("磁盘已满。"));
    QCOMPARE(key->text(), QStringLiteral(" %E4%B8%AD "));
    failure.reset();
    QTest::keyClick(key, Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
}

// "清除搜索历史" forgets nothing on one click: it asks with how many searches would go, and forgets on the second;
// the shops' marks go too only where the person ticks them.
void TestWindow::settingsDialogAsksBeforeForgetting_data()
{
    QTest::addColumn<int>("searches");
    QTest::addColumn<int>("marks");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("forgotten"); // what went: s for the searches, m for the marks
    QTest::newRow("searches only") << 12 << 0 << false << QStringLiteral("清除全部 12 次搜索？") << QStringLiteral("s");
    QTest::newRow("marks left") << 12 << 3 << false << QStringLiteral("清除全部 12 次搜索？") << QStringLiteral("s");
    QTest::newRow("marks ticked") << 12 << 3 << true << QStringLiteral("清除全部 12 次搜索？") << QStringLiteral("sm");
    QTest::newRow("marks alone") << 0 << 3 << true
                                 << QStringLiteral("搜索历史中没有保存的搜索。要清除店铺的标记和备注吗？")
                                 << QStringLiteral("sm");
}

void TestWindow::settingsDialogAsksBeforeForgetting()
{
    QFETCH(int, searches);
    QFETCH(int, marks);
    QFETCH(bool, tick);
    QFETCH(QString, asked);
    QFETCH(QString, forgotten);
    window::SettingsDialog dialog(
        settings::AppSettings{}, [](const window::SettingsChoice&, std::function<void(std::optional<QString>)>) {},
        nullptr);
    QString gone;
    dialog.offerToForgetHistory(
        [&](std::function<void(window::SettingsDialog::HistoryHeld)> counted) {
            counted({searches, marks});
        },
        [&](bool withMarks, std::function<void(bool)> done) {
            gone = withMarks ? QStringLiteral("sm") : QStringLiteral("s");
            done(true);
        });
    QPushButton* button = nullptr;
    for (QPushButton* found : dialog.findChildren<QPushButton*>()) {
        if (found->text() == QStringLiteral("清除搜索历史"))
            button = found;
    }
    QVERIFY(button);
    auto* problem = dialog.findChild<QLabel*>(QStringLiteral("m_problem"));
    auto* withMarks = dialog.findChild<QCheckBox*>(QStringLiteral("m_forgetMarks"));
    dialog.show();
    button->click();
    QCOMPARE(gone, QString());
    QCOMPARE(problem->text(), asked);
    QCOMPARE(button->accessibleName(), QStringLiteral("确认清除"));
    QCOMPARE(withMarks->isVisible(), marks > 0);
    if (marks > 0)
        QCOMPARE(withMarks->text(), QStringLiteral("同时清除 3 家店铺的标记和备注(&M)"));
    withMarks->setChecked(tick);
    button->click();
    QCOMPARE(gone, forgotten);
    QCOMPARE(problem->text(), QStringLiteral("搜索历史已清除。"));
    QVERIFY(!withMarks->isVisible());
}

// The dialog offers whether the figures are shown, as the setting stands, and hands the choice on with the rest.
void TestWindow::settingsDialogKeepsWhetherTheFiguresShow()
{
    settings::AppSettings current;
    current.details = true;
    QList<window::SettingsChoice> saved;
    window::SettingsDialog dialog(
        current,
        [&](const window::SettingsChoice& choice, std::function<void(std::optional<QString>)> done) {
            saved.append(choice);
            done(std::nullopt);
        },
        nullptr);
    auto* details = dialog.findChild<QCheckBox*>(QStringLiteral("m_details"));
    QVERIFY(details);
    QVERIFY(details->isChecked());
    QCOMPARE(details->accessibleName(), QStringLiteral("显示掌柜、佣金、推广量和商品数"));
    details->setChecked(false);
    dialog.accept();
    QCOMPARE(saved.size(), 1);
    QVERIFY(!saved.first().details);
}

void TestWindow::settingsDialogWaitsForTheStoreLive()
{
    // A store that waits for its password: the dialog says so, and offers the file instead, and 取消.
    QList<window::SettingsChoice> saved;
    QList<std::function<void(std::optional<QString>)>> answers;
    settings::AppSettings current;
    current.storeAnswers = true;
    const auto open = [&] {
        auto dialog = std::make_unique<window::SettingsDialog>(
            current,
            [&](const window::SettingsChoice& choice, std::function<void(std::optional<QString>)> done) {
                saved.append(choice);
                answers.append(std::move(done));
            },
            nullptr);
        dialog->show();
        return dialog;
    };
    auto dialog = open();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    auto* key = dialog->findChild<QLineEdit*>(QStringLiteral("m_appKey"));
    const auto button = [&](const QString& text) {
        for (QAbstractButton* candidate : dialog->findChild<QDialogButtonBox*>()->buttons()) {
            if (candidate->text() == text)
                return candidate;
        }
        return static_cast<QAbstractButton*>(nullptr);
    };
    QTest::keyClicks(key, QStringLiteral("%E4%B8%AD"));
    QTest::keyClick(key, Qt::Key_Return);
    QCOMPARE(saved.size(), 1);
    QVERIFY(!saved.first().keyToFile);
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("m_problem"))->text(), QStringLiteral("正在等待桌面密钥库……"));
    QVERIFY(!key->isEnabled());
    QVERIFY(button(QStringLiteral("取消"))->isEnabled());
    // The file instead: the store's answer no longer matters to the dialog, which closes on the file's.
    QVERIFY(button(QStringLiteral("改存到设置文件"))->isVisible());
    button(QStringLiteral("改存到设置文件"))->click();
    QCOMPARE(saved.size(), 2);
    QVERIFY(saved.last().keyToFile);
    answers.first()(QStringLiteral("no answer within 60 s"));
    QVERIFY(dialog->isVisible());
    answers.last()(std::nullopt);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));

    // 取消 while the store is waited for closes the dialog; the answer that comes later reaches nothing that has gone.
    dialog = open();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    key = dialog->findChild<QLineEdit*>(QStringLiteral("m_appKey"));
    QTest::keyClicks(key, QStringLiteral("%E4%B8%AD"));
    QTest::keyClick(key, Qt::Key_Return);
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    dialog.reset();
    answers.last()(std::nullopt);
}

// The store keeps the dialog waiting: the window goes on meanwhile, a search runs and ends, and the dialog closes
// on the store's answer.
void TestWindow::savesTheKeyWhileASearchRuns()
{
    StoreInPlace inPlace(settingsFile());
    TForm1* form = testPageOn(*m_server);
    QVERIFY(form);
    QSignalSpy runs(form, &TForm1::searchRunFinished);
    window::SettingsDialog* dialog = keySentToTheStore(form, inPlace.store);
    QVERIFY(dialog);
    QCOMPARE(inPlace.store.keysStored, QList<QByteArray>{"%E6%96%B0"});

    form->m_sosoClick();
    QVERIFY(runs.wait());
    QCOMPARE(receivedByPage(form->findChild<QWebEngineView*>()->page()).size(), 1);
    QVERIFY(m_boxes.isEmpty());
    QVERIFY(dialog->isVisible());

    inPlace.store.waiting.takeFirst()({settings::StoreAnswer::Kind::Done, {}, {}});
    QTRY_VERIFY(!form->findChild<window::SettingsDialog*>());
    QVERIFY(m_boxes.isEmpty());
}

// The file chosen while the store was waited for: the store's late answer takes the key out of neither the file
// nor the window, and a key the store took after all is removed from it again.
void TestWindow::keepsTheKeyWhereItWasLastSent()
{
    StoreInPlace inPlace(settingsFile());
    TForm1* form = testPageOn(*m_server);
    QVERIFY(form);
    window::SettingsDialog* dialog = keySentToTheStore(form, inPlace.store);
    QVERIFY(dialog);
    for (QAbstractButton* button : dialog->findChild<QDialogButtonBox*>()->buttons()) {
        if (button->text() == QStringLiteral("改存到设置文件"))
            button->click();
    }
    QTRY_VERIFY(!form->findChild<window::SettingsDialog*>());

    inPlace.store.waiting.takeFirst()({settings::StoreAnswer::Kind::Done, {}, {}});
    QTRY_COMPARE(inPlace.store.forgets, 1);
    QCOMPARE(QSettings(settingsFile(), QSettings::IniFormat).value(QStringLiteral("AppKey")).toString(),
             QStringLiteral("%E6%96%B0"));
    QVERIFY(m_boxes.isEmpty());
}

// The window told that a store answers, its settings dialog open, a key typed and saved: the dialog, waiting for
// the store; nullptr where it did not come to that.
window::SettingsDialog* TestWindow::keySentToTheStore(TForm1* form, const FakeStore& store)
{
    settings::AppSettings loaded = settingsFor(*m_server);
    loaded.storeAnswers = true;
    form->useSettings(loaded);
    form->openSettings();
    window::SettingsDialog* dialog = nullptr;
    if (!QTest::qWaitFor([&] { return (dialog = form->findChild<window::SettingsDialog*>()) && dialog->isVisible(); }))
        return nullptr;
    auto* keyField = dialog->findChild<QLineEdit*>(QStringLiteral("m_appKey"));
    QTest::keyClicks(keyField, QStringLiteral("%E6%96%B0"));
    QTest::keyClick(keyField, Qt::Key_Return);
    return QTest::qWaitFor([&] { return store.waiting.size() == 1; }) ? dialog : nullptr;
}

// A store that never answers: the window is up at once, and its first search goes out with the file's key once the
// store's time is up.
void TestWindow::startsWhileTheStoreIsSilent()
{
    FakeStore store;
    settings::UseStoreBackend(&store);
    const auto plugin = qScopeGuard([] { settings::UseStoreBackend(nullptr); });
    const auto before = m_server->requests().size();
    const auto form = openWindow(std::nullopt, WritebodyPage);
    QVERIFY(form);
    QCOMPARE(store.waiting.size(), 1);
    QCOMPARE(m_server->requests().size(), before + 1);
    QVERIFY2(m_server->requests().last().head.contains("app_key=%E4%B8%AD%E6%96%87%E6%B5%8B%E8%AF%95&"),
             m_server->requests().last().head.constData());
    QVERIFY(m_boxes.isEmpty());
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
    const QVariant oldKey = QSettings(settingsFile(), QSettings::IniFormat).value(QStringLiteral("AppKey"));
    QSettings(settingsFile(), QSettings::IniFormat).remove(QStringLiteral("AppKey"));
    const auto putTheKeyBack = qScopeGuard(
        [&] { QSettings(settingsFile(), QSettings::IniFormat).setValue(QStringLiteral("AppKey"), oldKey); });
    settings::AppSettings loaded = settingsFor(*m_server);
    if (store && !(BesideAThrowawayStore() && loaded.storeAnswers))
        QSKIP("writes to the desktop's secret store, so runs only beside a throwaway one: inside "
              "tests/support/with-secret-store");
    loaded.storeAnswers = store;
    QCOMPARE(loaded.keyPlace, settings::KeyPlace::Nowhere);

    QVERIFY(listOn(*m_server));
    TForm1* form = m_list.get();
    form->useSettings(loaded);
    QSignalSpy runs(form, &TForm1::searchRunFinished);
    form->findChild<QPushButton*>(QStringLiteral("m_soso"))->click();
    QTRY_COMPARE(runs.size(), 1);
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
    auto* keyField = dialog->findChild<QLineEdit*>(QStringLiteral("m_appKey"));
    QTRY_COMPARE(QApplication::focusWidget(), keyField);
    const auto before = m_server->requests().size();
    QTest::keyClicks(keyField, QString::fromLatin1(key));
    QTest::keyClick(keyField, Qt::Key_Return);
    QTRY_VERIFY(!form->findChild<window::SettingsDialog*>());
    const auto message = [&] {
        return RunPageScript(*page, QStringLiteral("document.getElementById('message').textContent")).toString();
    };
    QTRY_VERIFY2(message().contains(store ? QStringLiteral("应用密钥已保存在桌面的密钥库中。")
                                          : QStringLiteral("应用密钥已保存在设置文件")),
                 qPrintable(message()));

    // The page showed that no key was set: the search runs again by itself, with the new key, without a restart.
    QTRY_COMPARE(runs.size(), 2);
    QCOMPARE(m_server->requests().size(), before + 1);
    QVERIFY(m_server->requests().last().head.contains("app_key=" + key + "&"));
    QVERIFY2(!note().toString().contains(QStringLiteral("尚未设置应用密钥")), qPrintable(note().toString()));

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
}

void TestWindow::warnsOnceAboutAKeyFileOthersCanRead()
{
    QFile::setPermissions(settingsFile(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    const auto closeTheFile =
        qScopeGuard([&] { QFile::setPermissions(settingsFile(), QFile::ReadOwner | QFile::WriteOwner); });
    settings::AppSettings loaded = settingsFor(*m_server);
    loaded.storeAnswers = false;
    // A window of its own, which has told nothing yet whatever ran before; its start is its first search.
    const auto window = openWindow(loaded, WritebodyPage);
    QVERIFY(window);
    TForm1* form = window.get();
    QSignalSpy runs(form, &TForm1::searchRunFinished);
    form->findChild<QPushButton*>(QStringLiteral("m_soso"))->click();
    QTRY_COMPARE(runs.size(), 1);
    auto* page = form->findChild<QWebEngineView*>()->page();
    // The key still works; the page is told once, with the file and what to do, never the key.
    QCOMPARE(receivedByPage(page).size(), 2);
    QTRY_COMPARE(RunPageScript(*page, QStringLiteral("window.statuses.join()")).toString(), QStringLiteral("notice"));
    const QString notice = RunPageScript(*page, QStringLiteral("window.notices.join()")).toString();
    QCOMPARE(notice,
             QStringLiteral("应用密钥所在的文件 %1 其他用户也能读取：请在“设置”中重新保存密钥。").arg(settingsFile()));
}

// "全部载入" brings every page after the first, each request the first page's with its number; the list keeps its
// order and filter, leaves repeats out, and says it is complete.
void TestWindow::loadsTheRestOfASearch()
{
    ScriptedServer server(
        {{shopsPage("ab", 5), Then::Keep}, {shopsPage("cd", 5), Then::Keep}, {shopsPage("de", 5), Then::Keep}});
    TForm1* form = listOn(server);
    QVERIFY(form);
    auto* page = form->findChild<QWebEngineView*>()->page();
    const auto text = [&](const char* id) {
        return RunPageScript(*page, QStringLiteral("document.getElementById('%1').textContent").arg(QLatin1String(id)))
            .toString();
    };
    QCOMPARE(text("summary"), QStringLiteral("共找到 5 家店铺，列出 2 家"));
    QSignalSpy stopped(form, &TForm1::pageLoadingStopped);
    // In a block: the shared page's scripts all run in one global scope.
    RunPageScript(*page, QStringLiteral("{ const s = document.getElementById('sort'); s.value = 'name';"
                                        "s.dispatchEvent(new Event('change'));"
                                        "const f = document.getElementById('filter'); f.value = '店';"
                                        "f.dispatchEvent(new Event('input'));"
                                        "document.getElementById('load-all').click() }"));
    QTRY_COMPARE(stopped.size(), 1);

    const auto requests = server.requests();
    QCOMPARE(requests.size(), 3);
    QCOMPARE(pageOf(requests.at(1)), 2);
    QCOMPARE(pageOf(requests.at(2)), 3);
    QCOMPARE(requests.at(1).head.left(requests.at(1).head.indexOf(" HTTP/1.1")),
             requests.at(0).head.left(requests.at(0).head.indexOf(" HTTP/1.1")) + "&page_no=2");
    QTRY_COMPARE(text("pages-note"), QStringLiteral("已列出全部 5 家店铺。 另有 1 家重复的店铺未列出。"));
    QCOMPARE(text("summary"), QStringLiteral("显示 5 / 5 家店铺"));
    QCOMPARE(RunPageScript(*page, QStringLiteral("[document.getElementById('filter').value,"
                                                 "document.getElementById('sort').value,"
                                                 "document.getElementById('more').hidden].join()"))
                 .toString(),
             QStringLiteral("店,name,true"));
    // The list saved is every row loaded: a head line and five shops.
    QCOMPARE(RunPageScript(*page, QStringLiteral("csvText().trim().split('\\r\\n').length")).toInt(), 6);
    QVERIFY(m_boxes.isEmpty());
}

// A page that fails stops the loading: the rows stay, the page and the cause are said, and "重试" loads it again.
void TestWindow::retriesAPageThatFailed()
{
    ScriptedServer server({{shopsPage("ab", 6), Then::Keep},
                           {QByteArray("HTTP/1.1 503 Busy\r\nContent-Length: 0\r\n\r\n"), Then::Keep},
                           {shopsPage("cd", 6), Then::Keep},
                           {shopsPage("ef", 6), Then::Keep}});
    TForm1* form = listOn(server);
    QVERIFY(form);
    auto* page = form->findChild<QWebEngineView*>()->page();
    QSignalSpy stopped(form, &TForm1::pageLoadingStopped);
    RunPageScript(*page, QStringLiteral("document.getElementById('load-all').click()"));
    QTRY_COMPARE(stopped.size(), 1);
    const QString note = QStringLiteral("document.getElementById('pages-note').textContent");
    QTRY_COMPARE(RunPageScript(*page, note).toString(),
                 QStringLiteral("第 2 页未能载入：搜索服务 127.0.0.1:%1 回答了 HTTP 503，没有给出结果。重试")
                     .arg(server.port()));
    // 重试 after 全部载入: the page that failed, and every page after it.
    RunPageScript(*page, QStringLiteral("document.querySelector('#pages-note .retry').click()"));
    QTRY_COMPARE(stopped.size(), 2);
    QCOMPARE(server.requests().size(), 4);
    QCOMPARE(pageOf(server.requests().at(2)), 2);
    QCOMPARE(pageOf(server.requests().at(3)), 3);
    QTRY_COMPARE(RunPageScript(*page, QStringLiteral("document.getElementById('summary').textContent")).toString(),
                 QStringLiteral("共 6 家店铺"));
    QCOMPARE(RunPageScript(*page, QStringLiteral("document.getElementById('more').hidden")).toBool(), true);
    QVERIFY(m_boxes.isEmpty());
}

void TestWindow::stopsLoadingWhenAsked_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Escape") << QStringLiteral("escape");
    QTest::newRow("the strip's 取消") << QStringLiteral("cancel");
    QTest::newRow("a new search") << QStringLiteral("search");
}

// While a page is in flight: Escape or 取消 stop the loading and keep the rows; a new search ends it first.
void TestWindow::stopsLoadingWhenAsked()
{
    QFETCH(QString, how);
    ScriptedServer server({{shopsPage("ab", 100), Then::Keep},
                           {shopsPage("cd", 100), Then::Keep},
                           {QByteArray(), Then::Stall},
                           {shopsPage("x", 1), Then::Keep}});
    TForm1* form = listOn(server);
    QVERIFY(form);
    auto* page = form->findChild<QWebEngineView*>()->page();
    QSignalSpy stopped(form, &TForm1::pageLoadingStopped);
    QSignalSpy runs(form, &TForm1::searchRunFinished);
    RunPageScript(*page, QStringLiteral("document.getElementById('load-all').click()"));
    QTRY_COMPARE(server.requests().size(), 3);
    QTRY_VERIFY(!RunPageScript(*page, QStringLiteral("document.getElementById('paging').hidden")).toBool());
    if (how == QLatin1String("escape"))
        QTest::keyClick(form->findChild<QLineEdit*>(QStringLiteral("m_key")), Qt::Key_Escape);
    else if (how == QLatin1String("cancel"))
        RunPageScript(*page, QStringLiteral("document.getElementById('paging-cancel').click()"));
    else
        form->findChild<QPushButton*>(QStringLiteral("m_soso"))->click();
    QTRY_COMPARE(stopped.size(), 1);
    const QString summary = QStringLiteral("document.getElementById('summary').textContent");
    if (how == QLatin1String("search")) {
        QTRY_COMPARE(runs.size(), 1);
        QTRY_COMPARE(RunPageScript(*page, summary).toString(), QStringLiteral("共 1 家店铺"));
        QCOMPARE(RunPageScript(*page, QStringLiteral("document.getElementById('paging').hidden")).toBool(), true);
    } else {
        QTRY_COMPARE(
            RunPageScript(*page, QStringLiteral("document.getElementById('pages-note').textContent")).toString(),
            QStringLiteral("载入已取消，已列出 4 家店铺。"));
        QCOMPARE(RunPageScript(*page, summary).toString(), QStringLiteral("共找到 100 家店铺，列出 4 家"));
    }
    QVERIFY(m_boxes.isEmpty());
}

void TestWindow::keysReachTheListFromEveryControl()
{
    ScriptedServer server({{OneShopAnswer, Then::Keep}, {QByteArray(), Then::Stall}, {QByteArray(), Then::Stall}});
    TForm1* form = listOn(server);
    QVERIFY(form);
    QSignalSpy runs(form, &TForm1::searchRunFinished);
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
    TForm1* form = listOn(server);
    QVERIFY(form);
    QSignalSpy runs(form, &TForm1::searchRunFinished);
    BrowserStandIn browser;
    QList<QUrl>& asked = browser.asked;
    auto* view = form->findChild<QWebEngineView*>();
    // Enter on the focused row opens its link in the desktop's browser.
    RunPageScript(*view->page(), QStringLiteral("document.querySelector('#shops > li').focus()"));
    QTest::keyClick(view->focusProxy(), Qt::Key_Return);
    QTRY_COMPARE(asked, QList<QUrl>{QUrl(QStringLiteral("http://a.test/1"))});
    // Without one, the link is copied instead, and the page says so.
    browser.opens = false;
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(view->focusProxy(), Qt::Key_Return);
    QTRY_COMPARE(asked.size(), 2);
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("http://a.test/1"));
    QTRY_COMPARE(
        RunPageScript(*view->page(), QStringLiteral("document.getElementById('message').textContent")).toString(),
        QStringLiteral("没有可以打开链接的浏览器，链接已复制。"));
    QCOMPARE(runs.size(), 0);
}

void TestWindow::searchesWhatTheKeywordBoxShows()
{
    TForm1* form = testPageOn(*m_server);
    QVERIFY(form);
    auto* keyword = form->findChild<QLineEdit*>(QStringLiteral("m_key"));
    keyword->setFocus();
    // The pasted line's last line break goes; those inside become spaces, as a tab does.
    QGuiApplication::clipboard()->setText(QStringLiteral("江南\r\n鞋\t包\r\n"));
    QTest::keyClick(keyword, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(keyword->text(), QStringLiteral("江南  鞋 包"));
    QSignalSpy runs(form, &TForm1::searchRunFinished);
    QTest::keyClick(keyword, Qt::Key_Return);
    QTRY_COMPARE(runs.size(), 1);
    QVERIFY(m_server->requests().last().head.contains("keyword=%E6%B1%9F%E5%8D%97%20%20%E9%9E%8B%20%E5%8C%85&"));
}

// A mark set in one window is kept by the shop and shown by the next window in its own search; the selected rows'
// links go to the desktop's browser, and where there is none they are copied, all of them.
void TestWindow::keepsMarksAndOpensTheRowsTaken()
{
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("history.sqlite"));
    ScriptedServer server(repeated(shopsPage("ab", 2)));
    const auto marksIn = [](QWebEnginePage* page) {
        return RunPageScript(*page, QStringLiteral("[...document.querySelectorAll('#shops > li')].map(row => "
                                                   "row.querySelector('.title').textContent + "
                                                   "(row.querySelector('.mark')?.textContent ?? '')).join()"))
            .toString();
    };
    {
        const auto form = windowWithHistory(server, path);
        QVERIFY(form);
        QSignalSpy runs(form.get(), &TForm1::searchRunFinished);
        form->findChild<QPushButton*>(QStringLiteral("m_soso"))->click();
        QTRY_COMPARE(runs.size(), 1);
        auto* view = form->findChild<QWebEngineView*>();
        RunPageScript(*view->page(), QStringLiteral("moveTo(1)"));
        QTest::keyClick(view->focusProxy(), Qt::Key_S);
        QTRY_COMPARE(marksIn(view->page()), QStringLiteral("店a,店b★"));
        QTRY_COMPARE(history::SearchHistory(path).marks().value_or(QList<history::ShopMark>()).size(), 1);

        BrowserStandIn browser;
        QList<QUrl>& asked = browser.asked;
        const QString openSelected = QStringLiteral("selectRange(1, 0); openRowMenu(currentRow(), 0, 0);"
                                                    "[...document.querySelectorAll('.rowmenu .menuitem')].find(item => "
                                                    "item.textContent === '在浏览器中打开选中的 2 家').click()");
        RunPageScript(*view->page(), openSelected);
        QTRY_COMPARE(asked,
                     (QList<QUrl>{QUrl(QStringLiteral("http://a.test/a")), QUrl(QStringLiteral("http://a.test/b"))}));
        browser.opens = false;
        RunPageScript(*view->page(), openSelected);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("http://a.test/a\nhttp://a.test/b"));
        QCOMPARE(asked.size(), 3); // the first that found no browser, and no other tried
        QTRY_COMPARE(
            RunPageScript(*view->page(), QStringLiteral("document.getElementById('message').textContent")).toString(),
            QStringLiteral("没有可以打开链接的浏览器，2 个链接已复制。"));
    }
    const auto next = windowWithHistory(server, path);
    QVERIFY(next);
    QSignalSpy runs(next.get(), &TForm1::searchRunFinished);
    next->findChild<QPushButton*>(QStringLiteral("m_soso"))->click();
    QTRY_COMPARE(runs.size(), 1);
    QTRY_COMPARE(marksIn(next->findChild<QWebEngineView*>()->page()), QStringLiteral("店a,店b★"));
}

// A window of its own history, after its first search, ready for the next on `server`.
std::unique_ptr<TForm1> TestWindow::windowWithHistory(const ScriptedServer& server, const QString& path)
{
    auto form = openWindow(settingsFor(server), bridge::ResultsPageAddress, path);
    return form && ready(*form, server) ? std::move(form) : nullptr;
}

// A search repeated says what changed since the last one with the same inputs, marks the new rows, and can show
// only them; the keyword box offers the keywords searched.
void TestWindow::remembersWhatChangedSinceTheLastSearch()
{
    QTemporaryDir data;
    ScriptedServer server(
        {{shopsPage("ab", 2), Then::Keep}, {shopsPage("ab", 2), Then::Keep}, {shopsPage("bcd", 3), Then::Keep}});
    const auto form = windowWithHistory(server, data.filePath(QStringLiteral("history.sqlite")));
    QVERIFY(form);
    auto* page = form->findChild<QWebEngineView*>()->page();
    const auto inPage = [&](const QString& script) { return RunPageScript(*page, script).toString(); };
    auto* keyword = form->findChild<QLineEdit*>(QStringLiteral("m_key"));
    keyword->setText(QStringLiteral("江南"));
    QSignalSpy runs(form.get(), &TForm1::searchRunFinished);
    for (int search = 1; search <= 2; ++search) {
        form->findChild<QPushButton*>(QStringLiteral("m_soso"))->click();
        QTRY_COMPARE(runs.size(), search);
    }
    const QString since = QStringLiteral("document.getElementById('since').hidden ? '' : "
                                         "document.getElementById('since').textContent");
    QTRY_VERIFY(inPage(since).startsWith(QStringLiteral("比上次（")));
    QVERIFY2(inPage(since).endsWith(QStringLiteral("）新增 2 家，减少 1 家，信用升级 0 家")),
             qPrintable(inPage(since)));
    QCOMPARE(inPage(QStringLiteral("[...document.querySelectorAll('#shops > li')].map(row => "
                                   "row.querySelector('.title').textContent + (row.querySelector('.new') ? '新' : ''))"
                                   ".join()")),
             QStringLiteral("店b,店c新,店d新"));
    inPage(QStringLiteral("[...document.querySelectorAll('#kinds .toggle')].pop().click()"));
    QTRY_COMPARE(inPage(QStringLiteral("document.getElementById('summary').textContent")),
                 QStringLiteral("显示 2 / 3 家店铺"));

    // The keyword searched is offered, and Down opens the list.
    QTRY_COMPARE(keyword->completer()->model()->rowCount(), 1);
    keyword->clear();
    keyword->setFocus();
    QTest::keyClick(keyword, Qt::Key_Down);
    QTRY_VERIFY(keyword->completer()->popup()->isVisible());
    QCOMPARE(keyword->completer()->popup()->model()->index(0, 0).data().toString(), QStringLiteral("江南"));
    QTest::keyClick(keyword->completer()->popup(), Qt::Key_Escape);
}

// Ctrl+H lists the searches kept; Enter shows one from the history without a request, Delete forgets one, and
// 重新搜索 searches again with the kept inputs.
void TestWindow::showsTheSearchesKept()
{
    QTemporaryDir data;
    ScriptedServer server({{shopsPage("ab", 2), Then::Keep},
                           {shopsPage("ab", 2), Then::Keep},
                           {shopsPage("xyz", 3), Then::Keep},
                           {shopsPage("ab", 2), Then::Keep}});
    const auto form = windowWithHistory(server, data.filePath(QStringLiteral("history.sqlite")));
    QVERIFY(form);
    auto* view = form->findChild<QWebEngineView*>();
    const auto inPage = [&](const QString& script) { return RunPageScript(*view->page(), script).toString(); };
    QSignalSpy runs(form.get(), &TForm1::searchRunFinished);
    form->findChild<QCheckBox*>(QStringLiteral("m_mall"))->setChecked(true);
    form->findChild<QPushButton*>(QStringLiteral("m_soso"))->click();
    QTRY_COMPARE(runs.size(), 1);
    form->findChild<QCheckBox*>(QStringLiteral("m_mall"))->setChecked(false);
    form->findChild<QLineEdit*>(QStringLiteral("m_key"))->setText(QStringLiteral("鞋"));
    form->findChild<QPushButton*>(QStringLiteral("m_soso"))->click();
    QTRY_COMPARE(runs.size(), 2);
    QTRY_COMPARE(inPage(QStringLiteral("view.shops.length")), QStringLiteral("3"));

    const QString rows = QStringLiteral("[...document.querySelectorAll('#searches > li')]"
                                        ".map(row => row.getAttribute('aria-label')).join('|')");
    QTest::keyClick(form->findChild<QLineEdit*>(QStringLiteral("m_key")), Qt::Key_H, Qt::ControlModifier);
    QTRY_COMPARE(inPage(QStringLiteral("document.getElementById('summary').textContent")),
                 QStringLiteral("搜索历史：3 次搜索"));
    const QStringList listed = inPage(rows).split(u'|');
    QCOMPARE(listed.size(), 3);
    QVERIFY2(listed.at(0).startsWith(QStringLiteral("鞋，5个红心 至 5个金冠，")), qPrintable(listed.at(0)));
    QVERIFY(listed.at(0).endsWith(QStringLiteral("，3 家")));
    QVERIFY2(listed.at(1).startsWith(QStringLiteral("全部，5个红心 至 5个金冠，仅商城，")), qPrintable(listed.at(1)));
    QTRY_VERIFY(view->focusProxy()->hasFocus());
    QTRY_COMPARE(inPage(QStringLiteral("document.activeElement.getAttribute('aria-posinset')")), QStringLiteral("1"));

    // Delete forgets the newest; Enter on the one then first shows it, from the history.
    QTest::keyClick(view->focusProxy(), Qt::Key_Delete);
    QTRY_COMPARE(inPage(QStringLiteral("document.getElementById('summary').textContent")),
                 QStringLiteral("搜索历史：2 次搜索"));
    QTRY_COMPARE(inPage(QStringLiteral("document.activeElement.getAttribute('aria-posinset')")), QStringLiteral("1"));
    const qsizetype requests = server.requests().size();
    QTest::keyClick(view->focusProxy(), Qt::Key_Return);
    QTRY_COMPARE(inPage(QStringLiteral("view.shops.map(shop => shop.title).join()")), QStringLiteral("店a,店b"));
    QTRY_VERIFY(
        inPage(QStringLiteral("document.getElementById('since').textContent")).startsWith(QStringLiteral("保存于 ")));
    QCOMPARE(server.requests().size(), requests);

    // 重新搜索: the kept inputs, searched again.
    inPage(QStringLiteral("document.querySelector('#since button').click()"));
    QTRY_COMPARE(runs.size(), 3);
    QCOMPARE(server.requests().size(), requests + 1);
    QVERIFY(form->findChild<QCheckBox*>(QStringLiteral("m_mall"))->isChecked());
    QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("m_key"))->text(), QString());
}

// Another program holds the history's write lock while the window keeps a search, and a search is under way: the
// window goes at once (within the history's bound, not its wait for the lock), with no box from any thread.
void TestWindow::closesAtOnceWithHistoryJobsQueued()
{
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("history.sqlite"));
    ScriptedServer server({{shopsPage("ab", 2), Then::Keep},
                           {shopsPage("cd", 2), Then::Keep},
                           {QByteArray(), Then::Stall},
                           {QByteArray(), Then::Stall}});
    auto form = windowWithHistory(server, path);
    QVERIFY(form);
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
    other.setDatabaseName(path);
    QVERIFY(other.open());
    QVERIFY(QSqlQuery(other).exec(QStringLiteral("BEGIN IMMEDIATE")));

    QSignalSpy runs(form.get(), &TForm1::searchRunFinished);
    form->findChild<QLineEdit*>(QStringLiteral("m_key"))->setText(QStringLiteral("茶"));
    form->findChild<QPushButton*>(QStringLiteral("m_soso"))->click();
    QTRY_COMPARE(runs.size(), 1); // the page took it: its keeping waits for the lock
    form->findChild<QPushButton*>(QStringLiteral("m_soso"))->click();
    QVERIFY(server.waitForRequests(server.requests().size() + 1, std::chrono::seconds(10)));

    QElapsedTimer closing;
    closing.start();
    form->close();
    form.reset();
    // Waiting for the lock would take the history's five seconds.
    QVERIFY2(closing.elapsed() < 4000, qPrintable(QString::number(closing.elapsed())));
    QCOMPARE(m_boxes.size(), 0);
    QVERIFY(QSqlQuery(other).exec(QStringLiteral("COMMIT")));
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
}

// Enter in the page's figure inputs searches with them: the figures asked of the service, the range as its own
// parameter, the query line saying it; an empty set of inputs asks nothing of them again.
void TestWindow::searchesWithTheFigureInputs()
{
    ScriptedServer server(repeated(shopsPage("ab", 2)));
    TForm1* form = listOn(server);
    QVERIFY(form);
    auto* page = form->findChild<QWebEngineView*>()->page();
    const auto enterIn = [&](const QString& value) {
        RunPageScript(*page, QStringLiteral("{ document.getElementById('figure-tools').hidden = false;"
                                            "const f = document.getElementById('commission-from'); f.value = '%1';"
                                            "f.focus(); f.dispatchEvent(new KeyboardEvent('keydown', "
                                            "{key: 'Enter', bubbles: true})); }")
                                 .arg(value));
    };
    QSignalSpy runs(form, &TForm1::searchRunFinished);
    enterIn(QStringLiteral("5.5"));
    QTRY_COMPARE(runs.size(), 1);
    const QByteArray head = server.requests().last().head;
    QVERIFY2(head.contains("seller_nick,commission_rate,total_auction,auction_count&cid=0&") &&
                 head.contains("&pid=31415926&start_commissionrate=550 HTTP/1.1"),
             head.constData());
    QTRY_COMPARE(RunPageScript(*page, QStringLiteral("document.getElementById('query').textContent")).toString(),
                 QStringLiteral("关键字：全部，5个红心 至 5个金冠，佣金 ≥5.5%"));

    enterIn(QString());
    QTRY_COMPARE(runs.size(), 2);
    QVERIFY(server.requests().last().head.contains("&fields=shop_title,click_url,seller_credit,shop_type&cid=0&"));
}

QUENDRIX_WINDOW_TEST_MAIN(TestWindow)

#include "tst_window.moc"
