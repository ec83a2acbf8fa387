#include "PageScript.h"
#include "bridge/ResultsPage.h"
#include "run/RunStatus.h"
#include "window/Application.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

namespace {

// What the page shows, read back from its document.
const QString ShownState = QStringLiteral(R"((function () {
    const rows = [...document.querySelectorAll('#shops > li')];
    return JSON.stringify({
        summary: document.getElementById('summary').textContent,
        note: document.getElementById('note').hidden ? '' : document.getElementById('note').textContent,
        titles: rows.map(row => row.querySelector('.title').textContent),
        links: rows.map(row => row.querySelector('a.title') ? row.querySelector('a.title').href : ''),
        badges: rows.map(row => row.querySelector('.badge').className),
        malls: rows.map(row => row.querySelector('.mall') !== null),
        images: document.images.length,
        scriptRan: window.hostileScriptRan === true
    });
})())");

QByteArray shopsJson(const QByteArray& shops, const QByteArray& total)
{
    return R"({"taobaoke_shops_get_response":{"taobaoke_shops":{"taobaoke_shop":[)" + shops + R"(]},"total_results":)" +
           total + "}}";
}

} // namespace

class TestResultsPage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void showsShops();
    void showsPlainLines_data();
    void showsPlainLines();
    void saysWhyASearchFoundNothing_data();
    void saysWhyASearchFoundNothing();
    void showsASearchUnderWayAndItsCancelling();
    void reachesItsOwnBadgePictures();

private:
    QJsonObject show(const QByteArray& text);

    QWebEngineView m_view;
};

void TestResultsPage::initTestCase()
{
    QSignalSpy loaded(m_view.page(), &QWebEnginePage::loadFinished);
    m_view.resize(462, 332);
    m_view.setUrl(bridge::ResultsPageAddress);
    m_view.show();
    QVERIFY(loaded.wait(20000));
    QCOMPARE(loaded.first().first().toBool(), true);
}

QJsonObject TestResultsPage::show(const QByteArray& text)
{
    if (!WriteBody(*m_view.page(), text))
        return {};
    return QJsonDocument::fromJson(RunPageScript(*m_view.page(), ShownState).toString().toUtf8()).object();
}

void TestResultsPage::showsShops()
{
    const QJsonObject shown = show(shopsJson(
        R"({"shop_title":"江南旗舰店","click_url":"http://s.click.taobao.com/t?e=1&pid=mm_27182818_0_0","seller_credit":"20","shop_type":"B"},)"
        R"({"shop_title":"小铺","click_url":"javascript:void 0","seller_credit":"1","shop_type":"C"},)"
        R"({"shop_title":"<img src=x onerror=\"window.hostileScriptRan=true\">","click_url":"https://x.test/a","seller_credit":"7","shop_type":"C"},)"
        R"({"shop_title":"无等级","seller_credit":"abc"})",
        "4"));
    QCOMPARE(shown.value(QLatin1String("summary")).toString(), QStringLiteral("共找到 4 家店铺"));
    QCOMPARE(shown.value(QLatin1String("note")).toString(), QString());
    QCOMPARE(shown.value(QLatin1String("titles")).toVariant().toStringList(),
             (QStringList{QStringLiteral("江南旗舰店"), QStringLiteral("小铺"),
                          QStringLiteral("<img src=x onerror=\"window.hostileScriptRan=true\">"),
                          QStringLiteral("无等级")}));
    QCOMPARE(shown.value(QLatin1String("links")).toVariant().toStringList(),
             (QStringList{QStringLiteral("http://s.click.taobao.com/t?e=1&pid=mm_27182818_0_0"), QString(),
                          QStringLiteral("https://x.test/a"), QString()}));
    QCOMPARE(shown.value(QLatin1String("badges")).toVariant().toStringList(),
             (QStringList{QStringLiteral("badge kind3 count5"), QStringLiteral("badge kind0 count1"),
                          QStringLiteral("badge kind1 count2"), QStringLiteral("badge")}));
    QCOMPARE(shown.value(QLatin1String("malls")).toVariant().toList(), (QVariantList{true, false, false, false}));
    QCOMPARE(shown.value(QLatin1String("images")).toInt(), 0);
    QTest::qWait(200);
    QCOMPARE(RunPageScript(*m_view.page(), QStringLiteral("window.hostileScriptRan === true")).toBool(), false);
}

void TestResultsPage::showsPlainLines_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("note");
    const QString unreadable = QStringLiteral("无法读取搜索结果。");
    QTest::newRow("empty text") << QByteArray() << QStringLiteral("未能取得卖家店铺，请稍后再试。");
    QTest::newRow("error from the tool") << QByteArray(R"({"error_response":{"code":29,"msg":"Invalid app Key"}})")
                                         << QStringLiteral("搜索服务未能完成查询：Invalid app Key");
    QTest::newRow("no shops found") << QByteArray(R"({"taobaoke_shops_get_response":{"total_results":0}})")
                                    << QStringLiteral("没有找到符合条件的店铺。");
    QTest::newRow("not JSON") << QByteArray("<html>oops</html>") << unreadable;
    QTest::newRow("JSON array") << QByteArray("[1,2]") << unreadable;
    QTest::newRow("JSON null") << QByteArray("null") << unreadable;
    QTest::newRow("another object") << QByteArray(R"({"other_response":{}})") << unreadable;
    QTest::newRow("shops that are no list") << shopsJson("", "1").replace("[]", "{}") << unreadable;
}

void TestResultsPage::showsPlainLines()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, note);
    show(shopsJson(R"({"shop_title":"earlier","seller_credit":"3"})", "1"));
    const QJsonObject shown = show(text);
    QCOMPARE(shown.value(QLatin1String("note")).toString(), note);
    QVERIFY(shown.value(QLatin1String("titles")).toArray().isEmpty());
}

void TestResultsPage::saysWhyASearchFoundNothing_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QString>("note");
    const QByteArray at = R"("detail":"127.0.0.1:8080","host":"127.0.0.1:8080","seconds":10,"limitMiB":64)";
    QTest::newRow("refused") << QByteArray() << R"({"kind":"refused",)" + at + "}"
                             << QStringLiteral("搜索服务 127.0.0.1:8080 拒绝了连接。");
    QTest::newRow("host not found") << QByteArray() << R"({"kind":"host-not-found",)" + at + "}"
                                    << QStringLiteral("找不到搜索服务的主机 127.0.0.1:8080。");
    QTest::newRow("no answer in time") << QByteArray() << R"({"kind":"timeout",)" + at + "}"
                                       << QStringLiteral("搜索服务 127.0.0.1:8080 在 10 秒内没有回答。");
    QTest::newRow("no connection in time") << QByteArray() << R"({"kind":"connect-timeout",)" + at + "}"
                                           << QStringLiteral("10 秒内未能连接到搜索服务 127.0.0.1:8080。");
    QTest::newRow("HTTP 404") << QByteArray()
                              << QByteArray(R"({"kind":"http-status","detail":"HTTP 404","host":"127.0.0.1:8080"})")
                              << QStringLiteral("搜索服务 127.0.0.1:8080 回答了 HTTP 404，没有给出结果。");
    QTest::newRow("no payload") << QByteArray() << R"({"kind":"no-payload",)" + at + "}"
                                << QStringLiteral("搜索服务 127.0.0.1:8080 的回答中没有完整的搜索结果。");
    QTest::newRow("refused, and no key set")
        << QByteArray()
        << R"({"kind":"refused",)" + at + R"(,"settingsFile":"/h/quendrix.conf","settingsKey":"AppKey","keySet":false})"
        << QStringLiteral("搜索服务 127.0.0.1:8080 拒绝了连接。\n尚未设置应用密钥：请在设置文件 /h/quendrix.conf 的 "
                          "[General] 一节中设置 AppKey。");
    QTest::newRow("the tool turns the key away")
        << QByteArray(R"({"error_response":{"code":29,"msg":"Invalid app Key"}})")
        << QByteArray(R"({"kind":"app-key","settingsFile":"/h/quendrix.conf","settingsKey":"AppKey","keySet":true})")
        << QStringLiteral("搜索服务未能完成查询：Invalid app Key\n搜索服务不接受所设的应用密钥：请检查设置文件 "
                          "/h/quendrix.conf 中的 AppKey。");
    QTest::newRow("a malformed host setting, shown as text")
        << QByteArray()
        << QByteArray(R"({"kind":"bad-host","detail":"<b>x</b>:y","settingsFile":"/h/q.conf","settingsKey":"ApiHost"})")
        << QStringLiteral(
               "设置 ApiHost 的值“<b>x</b>:y”不是“主机”或“主机:端口”。\n请改正设置文件 /h/q.conf 中的 ApiHost。");
}

void TestResultsPage::saysWhyASearchFoundNothing()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, status);
    QFETCH(QString, note);
    QVERIFY(WriteBody(*m_view.page(), text));
    bridge::CallWriteStatus(*m_view.page(), QJsonDocument::fromJson(status).object());
    const auto shown = [&] {
        return QJsonDocument::fromJson(RunPageScript(*m_view.page(), ShownState).toString().toUtf8()).object();
    };
    QTRY_COMPARE(shown().value(QLatin1String("note")).toString(), note);
    QCOMPARE(shown().value(QLatin1String("images")).toInt(), 0);
}

void TestResultsPage::showsASearchUnderWayAndItsCancelling()
{
    const QString status = QStringLiteral("document.getElementById('status').hidden ? '' : "
                                          "document.getElementById('status').textContent");
    show(shopsJson(R"({"shop_title":"earlier","seller_credit":"3"})", "1"));
    bridge::CallWriteStatus(*m_view.page(), run::SearchingStatus());
    QTRY_COMPARE(RunPageScript(*m_view.page(), status).toString(), QStringLiteral("正在搜索……"));
    bridge::CallWriteStatus(*m_view.page(), run::CancelledStatus());
    QTRY_COMPARE(RunPageScript(*m_view.page(), status).toString(), QStringLiteral("搜索已取消。"));
    // The next results take the line away.
    QCOMPARE(show(shopsJson("", "0")).value(QLatin1String("note")).toString(),
             QStringLiteral("没有找到符合条件的店铺。"));
    QCOMPARE(RunPageScript(*m_view.page(), status).toString(), QString());
}

void TestResultsPage::reachesItsOwnBadgePictures()
{
    show(
        shopsJson(R"({"seller_credit":"1"},{"seller_credit":"6"},{"seller_credit":"11"},{"seller_credit":"16"})", "4"));
    // Each kind's picture, as the style sheet names it, from the page's own folder, loaded as the page would.
    RunPageScript(*m_view.page(), QStringLiteral(R"(
        window.badgePictures = [...document.querySelectorAll('#shops .badge')].map(badge => {
            const address = getComputedStyle(badge).backgroundImage.replace(/^url\("?|"?\)$/g, '');
            const picture = new Image();
            const seen = { address: address, loaded: null };
            picture.onload = () => { seen.loaded = picture.naturalWidth > 0; };
            picture.onerror = () => { seen.loaded = false; };
            picture.src = address;
            return seen;
        });)"));
    const auto pictures = [&] {
        return QJsonDocument::fromJson(
                   RunPageScript(*m_view.page(), QStringLiteral("JSON.stringify(window.badgePictures)"))
                       .toString()
                       .toUtf8())
            .array();
    };
    QTRY_VERIFY(std::all_of(pictures().begin(), pictures().end(), [](const QJsonValue& seen) {
        return !seen.toObject().value(QLatin1String("loaded")).isNull();
    }));
    const QJsonArray seen = pictures();
    QCOMPARE(seen.size(), 4);
    for (const QJsonValue& picture : seen) {
        const QString address = picture.toObject().value(QLatin1String("address")).toString();
        QVERIFY2(address.startsWith(QLatin1String("qrc:/soft/qorvel/badges/")), qPrintable(address));
        QVERIFY2(picture.toObject().value(QLatin1String("loaded")).toBool(), qPrintable(address));
    }
}

int main(int argc, char* argv[])
{
    window::Application::prepare();
    window::Application app(argc, argv);
    TestResultsPage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_resultspage.moc"
