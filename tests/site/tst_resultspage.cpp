/*
 * Drives the results page in a real web view and checks, by scripts run inside it, what a user
 * would see, focus, copy or hear from it. Answers go in as JSON text through WriteBody and
 * AppendBody, window states go in through bridge::CallWriteStatus, and the page's state comes back
 * as a string or JSON to compare. The page is loaded once, before the other tests, and shared by
 * them, so filters, marks, settings and script globals outlive a test unless something resets
 * them. A status or a key press gives no word of when the page has dealt with it, so the checks
 * after one usually poll, while those after show() mostly compare at once. Table-driven tests take
 * their rows from the slot of the same name ending in _data.
 */
#include "PageScript.h"
#include "WindowTestMain.h"
#include "bridge/ResultsPage.h"
#include "run/RunStatus.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

// What the page shows, read back from its document.
const QString ShownState = QStringLiteral(R"((function () {
    const rows = [...document.querySelectorAll('#shops > li')];
    return JSON.stringify({
        summary: document.getElementById('summary').textContent,
        note: document.getElementById('note').hidden ? '' : document.getElementById('note').textContent,
        notice: document.getElementById('notice').hidden ? '' : document.getElementById('notice').textContent,
        none: !document.getElementById('none').hidden,
        titles: rows.map(row => row.querySelector('.title').textContent),
        links: rows.map(row => row.querySelector('a.title') ? row.querySelector('a.title').href : ''),
        badges: rows.map(row => row.querySelector('.badge').className),
        malls: rows.map(row => row.querySelector('.mall') !== null),
        spoken: rows.map(row => row.getAttribute('aria-label')),
        images: document.images.length,
        scriptRan: window.hostileScriptRan === true
    });
})())");

// Puts both arguments into the answer as raw JSON, so a caller can pass pieces that are odd on
// purpose: entries that are no objects, or "{}" where the total should be a number. With no shops
// the list comes out as "[]", which showsPlainLines_data relies on when it swaps those two
// characters for "{}".
QByteArray shopsJson(const QByteArray& shops, const QByteArray& total)
{
    return R"({"taobaoke_shops_get_response":{"taobaoke_shops":{"taobaoke_shop":[)" + shops + R"(]},"total_results":)" +
           total + "}}";
}

} // namespace

// Qt Test runs initTestCase first and then the other private slots in the order declared here; a
// slot ending in _data is no test but supplies the rows for the slot it is named after. Since the
// tests share one page, a new one should start with show() to get a list of its own, and should
// undo whatever a new list does not clear, as marksShopsAndNotesThem does with the marks.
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
    void laysNoticesOverThePage();
    void hasASentenceForEveryCause();
    void showsASearchUnderWayAndItsCancelling();
    void reachesItsOwnBadgePictures();
    void narrowsAndSortsTheList_data();
    void narrowsAndSortsTheList();
    void copiesLinksAndNames();
    void writesCsvThatSpreadsheetsRead_data();
    void writesCsvThatSpreadsheetsRead();
    void takesAHugeAnswerInTime();
    void countsInOneLine_data();
    void countsInOneLine();
    void saysWhichSearchTheListAnswers_data();
    void saysWhichSearchTheListAnswers();
    void readsOddShops();
    void movesThroughTheListWithKeys_data();
    void movesThroughTheListWithKeys();
    void bringsTheToolsIntoView_data();
    void bringsTheToolsIntoView();
    void offersARowsActionsInItsMenu();
    void staysSteadyUnderThePointer();
    void keepsItsPlaceWhileRowsAreAppended();
    void showsHowLoadingStands();
    void countsWhatTheLastPageSaid();
    void saysWhatChangedSinceTheLastSearch_data();
    void saysWhatChangedSinceTheLastSearch();
    void listsTheSearchesKept();
    void movesThroughTheSearchesKeptAndLeavesThem();
    void showsAKeptListAndOnlyWhatIsNew();
    void takesEscapeInOneOrderEverywhere();
    void saysWhenSelectedRowsHaveNoLink();
    void movesNothingSidewaysOrUnderTheHead();
    void showsTheFiguresOfEachShop();
    void keepsTheFocusAndThePlaceWhileLoading();
    void takesRowsTogetherByKeys_data();
    void takesRowsTogetherByKeys();
    void takesRowsTogetherByClicks();
    void keepsTheSelectionAsTheListChanges();
    void marksShopsAndNotesThem();

private:
    // Returns the ShownState fields by name; a missing field reads as an empty string, false, zero
    // or an empty array.
    QJsonObject show(const QByteArray& text);

    // One view for the whole run, loaded by initTestCase. Settings made on its page, such as
    // clipboard access, and its size stay in force for the tests that follow.
    QWebEngineView m_view;
};

// If a check in here fails, Qt Test runs none of the tests, which is right since they all need the
// loaded page.
void TestResultsPage::initTestCase()
{
    // The spy has to exist before setUrl starts the load, or the signal it waits for could be
    // missed.
    QSignalSpy loaded(m_view.page(), &QWebEnginePage::loadFinished);
    // Tests that measure rows, scroll by pixels or point with the mouse run at this size.
    // showsTheFiguresOfEachShop widens the view for its columns and must put back these same
    // numbers.
    m_view.resize(462, 332);
    m_view.setUrl(bridge::ResultsPageAddress);
    m_view.show();
    // wait() is satisfied by the signal alone, and loadFinished is emitted for a failed load too,
    // so the flag it carries is checked in the next line.
    QVERIFY(loaded.wait(20000));
    QCOMPARE(loaded.first().first().toBool(), true);
}

// Replaces what the page lists by the given answer and reads the page back in one go. If WriteBody
// reports failure the result is an empty object, in which an expected title or sentence is then
// found missing. The state is read once, without polling, so the caller sees the page as the
// answer alone left it, before any status.
QJsonObject TestResultsPage::show(const QByteArray& text)
{
    if (!WriteBody(*m_view.page(), text))
        return {};
    // The script returns a JSON string instead of an object, so that nested lists cross from the
    // page as one piece of text and are parsed here.
    return QJsonDocument::fromJson(RunPageScript(*m_view.page(), ShownState).toString().toUtf8()).object();
}

// Takes four shops through the whole display: a complete mall shop, one whose address is no web
// link, one whose name is markup, and one with hardly any usable fields. The last part proves a
// negative, that the markup in the name never became an element whose handler ran.
void TestResultsPage::showsShops()
{
    // The total "4" equals the number of shops, which gives the short count line without a
    // "listed" part.
    const QJsonObject shown = show(shopsJson(
        R"({"shop_title":"江南旗舰店","click_url":"http://s.click.taobao.com/t?e=1&pid=mm_27182818_0_0","seller_credit":"20","shop_type":"B"},)"
        R"({"shop_title":"小铺","click_url":"javascript:void 0","seller_credit":"1","shop_type":"C"},)"
        R"({"shop_title":"<img src=x onerror=\"window.hostileScriptRan=true\">","click_url":"https://x.test/a","seller_credit":"7","shop_type":"C"},)"
        R"({"shop_title":"无等级","seller_credit":"abc"})",
        "4"));
    QCOMPARE(shown.value(QLatin1String("summary")).toString(), QStringLiteral("共 4 家店铺"));
    QCOMPARE(shown.value(QLatin1String("note")).toString(), QString());
    QCOMPARE(shown.value(QLatin1String("titles")).toVariant().toStringList(),
             (QStringList{QStringLiteral("江南旗舰店"), QStringLiteral("小铺"),
                          QStringLiteral("<img src=x onerror=\"window.hostileScriptRan=true\">"),
                          QStringLiteral("无等级")}));
    // The second shop has a javascript: address and the fourth has none; both must show a title
    // that is no link, which ShownState reports as an empty string.
    QCOMPARE(shown.value(QLatin1String("links")).toVariant().toStringList(),
             (QStringList{QStringLiteral("http://s.click.taobao.com/t?e=1&pid=mm_27182818_0_0"), QString(),
                          QStringLiteral("https://x.test/a"), QString()}));
    // Credits run from 1 to 20 in four kinds of five. Credit 20 gives kind (20-1)/5 = 3 and count
    // (20-1)%5+1 = 5; credit 7 gives kind 6/5 = 1 and count 6%5+1 = 2. "abc" is no credit, so the
    // badge gets neither class.
    QCOMPARE(shown.value(QLatin1String("badges")).toVariant().toStringList(),
             (QStringList{QStringLiteral("badge kind3 count5"), QStringLiteral("badge kind0 count1"),
                          QStringLiteral("badge kind1 count2"), QStringLiteral("badge")}));
    // A shop counts as a mall shop for shop_type "B"; both "C" and a missing type leave the sign
    // out.
    QCOMPARE(shown.value(QLatin1String("malls")).toVariant().toList(), (QVariantList{true, false, false, false}));
    // The spoken name is built from the parts that exist: name, credit in words, mall. For the
    // last shop there is nothing to add after the name, so no stray comma may follow it.
    QCOMPARE(shown.value(QLatin1String("spoken")).toVariant().toStringList(),
             (QStringList{QStringLiteral("江南旗舰店，5个金冠，商城"), QStringLiteral("小铺，1个红心"),
                          QStringLiteral("<img src=x onerror=\"window.hostileScriptRan=true\">，2个蓝钻"),
                          QStringLiteral("无等级")}));
    // Had the third title been put in as HTML, the document would now hold an image element.
    QCOMPARE(shown.value(QLatin1String("images")).toInt(), 0);
    // An image of the same broken address fails after any the list could have made: once it has, a handler in a
    // title would have run.
    RunPageScript(*m_view.page(), QStringLiteral("{ const probe = new Image(); probe.onerror = () => window.probed = "
                                                 "true; probe.src = 'x'; }"));
    // The error handler runs some time after the script returns, so the flag is polled. The check
    // after it means something just because the probe has failed by then.
    QTRY_VERIFY(RunPageScript(*m_view.page(), QStringLiteral("window.probed === true")).toBool());
    QCOMPARE(RunPageScript(*m_view.page(), QStringLiteral("window.hostileScriptRan === true")).toBool(), false);
}

// The rows cover the answers that give one sentence in place of a list: an empty text, the
// service's own errors, an empty result and text that cannot be read as an answer. For an error, a
// Chinese sub-message stands alone; otherwise a known code gives a Chinese sentence with the
// English words in brackets; otherwise the service's own words are shown.
void TestResultsPage::showsPlainLines_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("note");
    const QString unreadable = QStringLiteral("无法读取搜索结果。");
    QTest::newRow("empty text") << QByteArray() << QStringLiteral("未能取得卖家店铺，请稍后再试。");
    // Code 29 has a sentence of its own, and the original message follows in brackets.
    QTest::newRow("error from the tool") << QByteArray(R"({"error_response":{"code":29,"msg":"Invalid app Key"}})")
                                         << QStringLiteral("搜索服务未能完成查询：应用密钥无效。（Invalid app Key）");
    // Code 15 has no sentence of its own, as a later row shows, and the sub-message is already
    // Chinese, so it replaces the English msg altogether.
    QTest::newRow("the tool's own Chinese words before its code words")
        << QByteArray(R"({"error_response":{"code":15,"msg":"Remote service error","sub_msg":"店铺服务暂不可用"}})")
        << QStringLiteral("搜索服务未能完成查询：店铺服务暂不可用");
    // Where both msg and an English sub_msg are given, the sub_msg goes into the brackets, as it
    // holds the detail that the translated sentence lacks.
    QTest::newRow("a call limit, its English sub-message after")
        << QByteArray(
               R"({"error_response":{"code":7,"msg":"App Call Limited","sub_msg":"This ban will last for 1 more seconds"}})")
        << QStringLiteral(
               "搜索服务未能完成查询：调用次数已达上限，请稍后再试。（This ban will last for 1 more seconds）");
    // The code comes as the string "27" here and as a number in the other rows; both forms must
    // find the same sentence.
    QTest::newRow("an invalid session") << QByteArray(R"({"error_response":{"code":"27","msg":"Invalid session"}})")
                                        << QStringLiteral("搜索服务未能完成查询：会话无效。（Invalid session）");
    QTest::newRow("insufficient permissions")
        << QByteArray(R"({"error_response":{"code":11,"msg":"Insufficient isv permissions"}})")
        << QStringLiteral("搜索服务未能完成查询：应用权限不足。（Insufficient isv permissions）");
    // The same code as the row with the Chinese sub-message, now without one: msg is what is left
    // to show.
    QTest::newRow("a code of its own, in its own words")
        << QByteArray(R"({"error_response":{"code":15,"msg":"Remote service error"}})")
        << QStringLiteral("搜索服务未能完成查询：Remote service error");
    // A proper answer without a shop list is an empty result and not an unreadable one; what tells
    // the two apart is the taobaoke_shops_get_response object, which the "another object" row
    // lacks.
    QTest::newRow("no shops found") << QByteArray(R"({"taobaoke_shops_get_response":{"total_results":0}})")
                                    << QStringLiteral("没有找到符合条件的店铺。");
    QTest::newRow("not JSON") << QByteArray("<html>oops</html>") << unreadable;
    QTest::newRow("JSON array") << QByteArray("[1,2]") << unreadable;
    QTest::newRow("JSON null") << QByteArray("null") << unreadable;
    QTest::newRow("another object") << QByteArray(R"({"other_response":{}})") << unreadable;
    // shopsJson("", "1") has "[]" as its list; after the replacement taobaoke_shop is an object,
    // and the page must call that unreadable instead of showing an empty list.
    QTest::newRow("shops that are no list") << shopsJson("", "1").replace("[]", "{}") << unreadable;
}

// Runs one answer of the table against a page that already lists something.
void TestResultsPage::showsPlainLines()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, note);
    // Fills the list first, so that the empty list checked at the end shows that the old row was
    // removed, and not merely that none had ever been there.
    show(shopsJson(R"({"shop_title":"earlier","seller_credit":"3"})", "1"));
    const QJsonObject shown = show(text);
    QCOMPARE(shown.value(QLatin1String("note")).toString(), note);
    QVERIFY(shown.value(QLatin1String("titles")).toArray().isEmpty());
}

// Pairs an answer text with the status that the window sends after it, and gives the note the two
// must make together. A connection failure comes with an empty text, while trouble with the key
// can also come with an error answer from the service.
void TestResultsPage::saysWhyASearchFoundNothing_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QJsonObject>("status");
    QTest::addColumn<QString>("note");
    // The statuses as the window makes them, so that a field renamed on either side fails here.
    const auto failed = [](search::FailureCause cause, search::KeyTrouble keyTrouble = search::KeyTrouble::None,
                           const QString& host = QStringLiteral("127.0.0.1:8080"), qsizetype sizeLimit = 64 << 20) {
        // Fills in more of the failure than a given cause needs: 404 turns up in the HTTP
        // sentence, the 10 seconds in the two timeout sentences and the size limit in the sentence
        // about the head. The other sentences must leave these values out.
        search::SearchOutcome outcome;
        outcome.failure = search::SearchFailure{cause, host, 404, std::chrono::seconds(10), sizeLimit};
        outcome.keyTrouble = keyTrouble;
        // The result is dereferenced straight away, so the helper is meant for outcomes that have
        // something to report. The path is the settings file, which the sentence for a malformed
        // host names.
        return *run::OutcomeStatus(outcome, QStringLiteral("/h/q.conf"));
    };
    using search::FailureCause;
    QTest::newRow("refused") << QByteArray() << failed(FailureCause::Refused)
                             << QStringLiteral("搜索服务 127.0.0.1:8080 拒绝了连接。");
    QTest::newRow("host not found") << QByteArray() << failed(FailureCause::HostNotFound)
                                    << QStringLiteral("找不到搜索服务的主机 127.0.0.1:8080。");
    QTest::newRow("no answer in time") << QByteArray() << failed(FailureCause::NoAnswer)
                                       << QStringLiteral("搜索服务 127.0.0.1:8080 在 10 秒内没有回答。");
    QTest::newRow("no connection in time") << QByteArray() << failed(FailureCause::ConnectTimedOut)
                                           << QStringLiteral("10 秒内未能连接到搜索服务 127.0.0.1:8080。");
    QTest::newRow("HTTP 404") << QByteArray() << failed(FailureCause::HttpStatus)
                              << QStringLiteral("搜索服务 127.0.0.1:8080 回答了 HTTP 404，没有给出结果。");
    QTest::newRow("no payload") << QByteArray() << failed(FailureCause::NoPayload)
                                << QStringLiteral("搜索服务 127.0.0.1:8080 的回答中没有完整的搜索结果。");
    // The limit is 1 << 20 bytes, 1048576, and must be said as 1 MiB. The default of 64 << 20
    // would read as 64 MiB, so a sentence with the wrong limit would show.
    QTest::newRow("a head over its limit")
        << QByteArray()
        << failed(FailureCause::HeadTooLarge, search::KeyTrouble::None, QStringLiteral("127.0.0.1:8080"), 1 << 20)
        << QStringLiteral("搜索服务 127.0.0.1:8080 的回答头超过了 1 MiB 的上限。");
    // Two troubles at once: the failure comes first, then the key on a line of its own, ending in
    // the words of the control that sets the key.
    QTest::newRow("refused, and no key set")
        << QByteArray() << failed(FailureCause::Refused, search::KeyTrouble::NotSet)
        << QStringLiteral("搜索服务 127.0.0.1:8080 拒绝了连接。\n尚未设置应用密钥。设置应用密钥…");
    // This outcome has no failure in it, since the service did answer; the first line of the note
    // comes from the answer's text and the second from the status.
    search::SearchOutcome keyRefused;
    keyRefused.keyTrouble = search::KeyTrouble::Refused;
    QTest::newRow("the tool turns the key away")
        << QByteArray(R"({"error_response":{"code":29,"msg":"Invalid app Key"}})")
        << *run::OutcomeStatus(keyRefused, QString())
        << QStringLiteral(
               "搜索服务未能完成查询：应用密钥无效。（Invalid app Key）\n搜索服务不接受所设的应用密钥。设置应用密钥…");
    // Without a key the service's complaint about it is only a consequence, so the sentence about
    // the missing key replaces it. Compare the row before, where the same answer keeps its own
    // line because a key was set.
    search::SearchOutcome keyMissing;
    keyMissing.keyTrouble = search::KeyTrouble::NotSet;
    QTest::newRow("no key set: that alone")
        << QByteArray(R"({"error_response":{"code":29,"msg":"Invalid app Key"}})")
        << *run::OutcomeStatus(keyMissing, QString()) << QStringLiteral("尚未设置应用密钥。设置应用密钥…");
    // The note is read through textContent, where tags that had been parsed would be missing from
    // the string. Finding them there letter for letter shows that the host was put in as text.
    QTest::newRow("a malformed host setting, shown as text")
        << QByteArray() << failed(FailureCause::BadHost, search::KeyTrouble::None, QStringLiteral("<b>x</b>:y"))
        << QStringLiteral(
               "设置 ApiHost 的值“<b>x</b>:y”不是“主机”或“主机:端口”。\n请改正设置文件 /h/q.conf 中的 ApiHost。");
}

// Plays the window's order: first the answer, which sets a note by itself, then the status, which
// completes or replaces that note.
void TestResultsPage::saysWhyASearchFoundNothing()
{
    QFETCH(QByteArray, text);
    QFETCH(QJsonObject, status);
    QFETCH(QString, note);
    // WriteBody is called directly and not through show(), so that its own report of success is
    // checked before the status goes out.
    QVERIFY(WriteBody(*m_view.page(), text));
    bridge::CallWriteStatus(*m_view.page(), status);
    // A lambda, because the polling comparison has to read the page afresh at each try; a value
    // read once would be compared with itself until the time runs out.
    const auto shown = [&] {
        return QJsonDocument::fromJson(RunPageScript(*m_view.page(), ShownState).toString().toUtf8()).object();
    };
    // The note from the answer alone is there already, so the first tries may well see that one
    // and must not end the test.
    QTRY_COMPARE(shown().value(QLatin1String("note")).toString(), note);
    QCOMPARE(shown().value(QLatin1String("images")).toInt(), 0);
}

// Walks every cause the search code lists, so a cause added there without a sentence on the page
// fails here without anyone adding a row. It asks only for the host in the text, which each
// sentence names; the exact wording of most is checked in saysWhyASearchFoundNothing.
void TestResultsPage::hasASentenceForEveryCause()
{
    for (const search::FailureCause cause : search::AllFailureCauses()) {
        if (cause == search::FailureCause::Cancelled)
            continue; // said as a search cancelled, not as a failure
        search::SearchOutcome outcome;
        outcome.failure = search::SearchFailure{cause, QStringLiteral("127.0.0.1:8080"), 404, std::chrono::seconds(10)};
        // Writing an empty answer first puts the general sentence back, which has no host in it.
        // Otherwise the host left over from the cause before would satisfy the check at once.
        QVERIFY(WriteBody(*m_view.page(), QByteArray()));
        bridge::CallWriteStatus(*m_view.page(), *run::OutcomeStatus(outcome, QStringLiteral("/h/q.conf")));
        // Becomes the failure message, since the loop would otherwise not tell which cause lacks
        // its sentence.
        const QString word = search::PageWord(cause);
        QTRY_VERIFY2(RunPageScript(*m_view.page(), ShownState).toString().contains(QLatin1String("127.0.0.1:8080")),
                     qPrintable(word));
    }
}

// Follows one search from its start to its cancelling, and then a new answer. The strip and the
// passing message are laid over the page, and the position of the first row is the measure for
// that.
void TestResultsPage::showsASearchUnderWayAndItsCancelling()
{
    // Gives an empty string while the strip is hidden, so that one comparison covers both the text
    // and whether it can be seen.
    const QString strip = QStringLiteral("document.getElementById('searching').hidden ? '' : "
                                         "document.getElementById('searching').textContent");
    // Whether the message shows depends on a class and not on its text, so the class is asked
    // first; a faded message then reads as empty.
    const QString message = QStringLiteral("document.getElementById('message').classList.contains('shown') ? "
                                           "document.getElementById('message').textContent : ''");
    show(shopsJson(R"({"shop_title":"earlier","seller_credit":"3"})", "1"));
    const QString firstRowTop = QStringLiteral("document.querySelector('#shops > li').getBoundingClientRect().top");
    // Taken before the strip appears, to be compared with the position after it.
    const double top = RunPageScript(*m_view.page(), firstRowTop).toDouble();
    bridge::CallWriteStatus(*m_view.page(), run::SearchingStatus());
    // The text includes 取消, the strip's own button, as textContent joins the text of the children.
    QTRY_COMPARE(RunPageScript(*m_view.page(), strip).toString(), QStringLiteral("正在搜索…… 取消"));
    // Over the page: the rows stay where they were.
    QCOMPARE(RunPageScript(*m_view.page(), firstRowTop).toDouble(), top);
    bridge::CallWriteStatus(*m_view.page(), run::CancelledStatus());
    QTRY_COMPARE(RunPageScript(*m_view.page(), message).toString(), QStringLiteral("搜索已取消。"));
    // Needs no polling: the status that brought the message also ends the strip, and the line
    // before has waited for that message.
    QCOMPARE(RunPageScript(*m_view.page(), strip).toString(), QString());
    // A cancelled search leaves nothing behind that would colour the next answer: no shops and a
    // total of 0 give the usual sentence.
    QCOMPARE(show(shopsJson("", "0")).value(QLatin1String("note")).toString(),
             QStringLiteral("没有找到符合条件的店铺。"));
    // A message fades by itself.
    QTRY_COMPARE_WITH_TIMEOUT(RunPageScript(*m_view.page(), message).toString(), QString(), 5000);
}

// A style sheet's background picture gives no event when it loads or fails. The script therefore
// takes the address out of each badge's computed style, strips the url("...") around it and loads
// it again in an Image, whose handlers turn "loaded" from null into true or false.
void TestResultsPage::reachesItsOwnBadgePictures()
{
    // One credit of each kind, the lowest of its five: (1-1)/5 = 0, (6-1)/5 = 1, (11-1)/5 = 2 and
    // (16-1)/5 = 3, so four different pictures are asked for.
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
    // Reads the records again at each call, since the handlers change them after the script has
    // returned.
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
    // Without this check an empty array, from a selector that no longer matches, would pass the
    // loop below without testing anything.
    QCOMPARE(seen.size(), 4);
    for (const QJsonValue& picture : seen) {
        const QString address = picture.toObject().value(QLatin1String("address")).toString();
        // The computed style gives the absolute address, so the prefix shows that the picture
        // comes from the page's own resources.
        QVERIFY2(address.startsWith(QLatin1String("qrc:/soft/qorvel/badges/")), qPrintable(address));
        // The script sets this to true when the picture has a width above zero, so one that loads
        // without any content counts as failed.
        QVERIFY2(picture.toObject().value(QLatin1String("loaded")).toBool(), qPrintable(address));
    }
}

namespace {

// Keeps the expected lists in the tables short; the literals are read as UTF-8. Inside
// narrowsAndSortsTheList the fetched column of the same name hides this function.
QStringList titles(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* text : texts)
        list.append(QString::fromUtf8(text));
    return list;
}

// Six shops of every kind, two of them mall shops, in an order that no sort keeps.
const QByteArray SixShops =
    shopsJson(R"({"shop_title":"江南鞋店","click_url":"http://a.test/1","seller_credit":"7","shop_type":"C"},)"
              R"({"shop_title":"北京书店","click_url":"http://a.test/2","seller_credit":"18","shop_type":"B"},)"
              R"({"shop_title":"Apple 江南","click_url":"http://a.test/3","seller_credit":"2","shop_type":"C"},)"
              R"({"shop_title":"上海茶庄","click_url":"http://a.test/4","seller_credit":"12","shop_type":"B"},)"
              R"({"shop_title":"江南茶庄","click_url":"http://a.test/5","seller_credit":"20","shop_type":"C"},)"
              R"({"shop_title":"apple 小铺","click_url":"http://a.test/6","seller_credit":"11","shop_type":"C"})",
              "6");

} // namespace

// Each row is a script run on SixShops with the helpers setFilter, setSort and toggle, which
// narrowsAndSortsTheList defines in front of it. toggle(0) to toggle(3) stand for the four credit
// kinds and toggle(4) for mall shops.
void TestResultsPage::narrowsAndSortsTheList_data()
{
    QTest::addColumn<QString>("actions"); // script run on the page after the shops are shown
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QStringList>("titles");
    // The count line as it reads when nothing is narrowed; sorting alone must leave it so.
    const QString all = QStringLiteral("共 6 家店铺");
    QTest::newRow("the answer's order") << QString() << all
                                        << titles({"江南鞋店", "北京书店", "Apple 江南", "上海茶庄", "江南茶庄",
                                                   "apple 小铺"});
    // The credits in the answer's order are 7, 18, 2, 12, 20 and 11, so from high to low the
    // places are 5, 2, 4, 6, 1 and 3.
    QTest::newRow("credit high to low") << QStringLiteral("setSort('credit-down')") << all
                                        << titles({"江南茶庄", "北京书店", "上海茶庄", "apple 小铺", "江南鞋店",
                                                   "Apple 江南"});
    QTest::newRow("credit low to high") << QStringLiteral("setSort('credit-up')") << all
                                        << titles({"Apple 江南", "江南鞋店", "apple 小铺", "上海茶庄", "北京书店",
                                                   "江南茶庄"});
    // The match may stand anywhere in the name, at the start of 江南鞋店 as well as at the end of
    // "Apple 江南"; the rows found keep the answer's order.
    QTest::newRow("filtered by part of a name")
        << QStringLiteral("setFilter('江南')") << QStringLiteral("显示 3 / 6 家店铺")
        << titles({"江南鞋店", "Apple 江南", "江南茶庄"});
    QTest::newRow("filtering ignores letter case")
        << QStringLiteral("setFilter('APPLE')") << QStringLiteral("显示 2 / 6 家店铺")
        << titles({"Apple 江南", "apple 小铺"});
    // Kind 2 covers the credits 11 to 15, which 上海茶庄 with 12 and "apple 小铺" with 11 have.
    QTest::newRow("blue crowns only") << QStringLiteral("toggle(2)") << QStringLiteral("显示 2 / 6 家店铺")
                                      << titles({"上海茶庄", "apple 小铺"});
    QTest::newRow("a second click lifts the toggle")
        << QStringLiteral("toggle(2); toggle(2)") << all
        << titles({"江南鞋店", "北京书店", "Apple 江南", "上海茶庄", "江南茶庄", "apple 小铺"});
    QTest::newRow("mall shops only") << QStringLiteral("toggle(4)") << QStringLiteral("显示 2 / 6 家店铺")
                                     << titles({"北京书店", "上海茶庄"});
    // Brings its own shops through the page's writebody, in place of the six. Compared as plain
    // text "2号" would come last, as its first character is the highest; by value the order is 2,
    // 11, 119. The answer has no total, so the count line goes by the rows.
    QTest::newRow("numbers in names by their value")
        << QStringLiteral("writebody(JSON.stringify({taobaoke_shops_get_response: {taobaoke_shops: {taobaoke_shop: "
                          "[{shop_title: '119号'}, {shop_title: '11号'}, {shop_title: '2号'}]}}})); setSort('name')")
        << QStringLiteral("共 3 家店铺") << titles({"2号", "11号", "119号"});
    // The filter leaves 上海茶庄 with credit 12 and 江南茶庄 with 20, and toggle(3) keeps the credits 16
    // to 20, so one row remains: the conditions are joined by "and".
    QTest::newRow("filter, kind and sort together") << QStringLiteral("setFilter('茶'); toggle(3); setSort('name')")
                                                    << QStringLiteral("显示 1 / 6 家店铺") << titles({"江南茶庄"});
    // The three names that match have the credits 7, 2 and 20, none of them in the range 11 to 15.
    // The page must then show its sentence for an empty list.
    QTest::newRow("a filter and a toggle that leave no row")
        << QStringLiteral("setFilter('江南'); toggle(2)") << QStringLiteral("显示 0 / 6 家店铺") << QStringList();
    // The event is made by the script and not typed, so the row needs neither an active window nor
    // the focus in the box. With nothing selected Escape goes straight to the filter;
    // takesEscapeInOneOrderEverywhere shows what comes first when there is a selection.
    QTest::newRow("Escape in the filter box clears it")
        << QStringLiteral("setFilter('江南'); document.getElementById('filter').dispatchEvent("
                          "new KeyboardEvent('keydown', {key: 'Escape', bubbles: true}))")
        << all << titles({"江南鞋店", "北京书店", "Apple 江南", "上海茶庄", "江南茶庄", "apple 小铺"});
}

// Runs the row's script on a fresh list and reads the outcome from the document, then shows the
// shops again to see that filter, toggles and order do not reach into the next search.
void TestResultsPage::narrowsAndSortsTheList()
{
    QFETCH(QString, actions);
    QFETCH(QString, summary);
    QFETCH(QStringList, titles);
    show(SixShops);
    // Setting value from a script fires no event, so the helpers send the input or change event
    // that a user's action would. They are declared with var because this runs in the same page
    // for each row of the table, where a second top-level const of the same name would be an
    // error.
    RunPageScript(*m_view.page(), QStringLiteral(R"(
        var setFilter = text => { const f = document.getElementById('filter'); f.value = text;
                                  f.dispatchEvent(new Event('input')); };
        var setSort = key => { const s = document.getElementById('sort'); s.value = key;
                               s.dispatchEvent(new Event('change')); };
        var toggle = i => document.querySelectorAll('#kinds .toggle')[i].click();
        )") + actions);
    const QJsonObject shown =
        QJsonDocument::fromJson(RunPageScript(*m_view.page(), ShownState).toString().toUtf8()).object();
    // The total always counts the whole list; once narrowed, the line turns into "shown / all".
    QCOMPARE(shown.value(QLatin1String("summary")).toString(), summary);
    QCOMPARE(shown.value(QLatin1String("titles")).toVariant().toStringList(), titles);
    // "没有符合筛选条件的店铺。" stands in the list exactly when the narrowing leaves nothing.
    QCOMPARE(shown.value(QLatin1String("none")).toBool(), titles.isEmpty());
    // A new search starts with everything shown again.
    QCOMPARE(show(SixShops).value(QLatin1String("titles")).toArray().size(), 6);
}

// Checks the copy buttons and Ctrl+C down to the real clipboard. The second shop has an address
// that is no web link, so it must offer its name and nothing else.
void TestResultsPage::copiesLinksAndNames()
{
    // Lets scripts write to the clipboard without asking the user. Without it the copying below
    // could not reach QClipboard.
    m_view.page()->settings()->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
    show(shopsJson(R"({"shop_title":"江南鞋店","click_url":"http://a.test/1","seller_credit":"7"},)"
                   R"j({"shop_title":"无链接","click_url":"javascript:alert(1)","seller_credit":"7"})j",
                   "2"));
    m_view.activateWindow();
    // Keys and clipboard access need the window to be active, and activateWindow() only asks for
    // that; the window system answers later.
    QVERIFY(QTest::qWaitForWindowActive(&m_view));
    // Gives the spoken names of one row's copy buttons in their order on the page; a row that is
    // not drawn would make the script fail and the list come back empty.
    const auto buttons = [&](int row) {
        return RunPageScript(*m_view.page(),
                             QStringLiteral("[...document.querySelectorAll('#shops > li')[%1]"
                                            ".querySelectorAll('.copy')].map(b => b.getAttribute('aria-label'))")
                                 .arg(row))
            .toStringList();
    };
    // The name of the shop is part of each label, since a screen reader would otherwise read the
    // same two words in every row.
    QCOMPARE(buttons(0), (QStringList{QStringLiteral("复制链接：江南鞋店"), QStringLiteral("复制店名：江南鞋店")}));
    QCOMPARE(buttons(1), QStringList{QStringLiteral("复制店名：无链接")}); // nothing to copy as a link

    // Index 1 counts over the whole list; the first row has two buttons, so this is its second
    // one, which copies the name.
    RunPageScript(*m_view.page(), QStringLiteral("document.querySelectorAll('#shops .copy')[1].click()"));
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("江南鞋店"));
    // Ctrl+C on a focused row copies its link.
    RunPageScript(*m_view.page(), QStringLiteral("document.querySelector('#shops > li').focus()"));
    // The web view takes its input in a child widget, its focus proxy; a key sent to the view
    // itself would not reach the page.
    QTest::keyClick(m_view.focusProxy(), Qt::Key_C, Qt::ControlModifier);
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("http://a.test/1"));
}

// Gives a shop name and the CSV field it must become. Two rules act together: a field with a
// quote, a comma or a line break is put in quotes with its own quotes doubled, and a field that
// starts with a character spreadsheets may take for a formula gets an apostrophe in front.
void TestResultsPage::writesCsvThatSpreadsheetsRead_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("field");
    QTest::newRow("plain") << QStringLiteral("江南鞋店") << QStringLiteral("江南鞋店");
    // Each of the two quotes in the name becomes two, and one more is put around the field at
    // either end, so the field starts with three quotes.
    QTest::newRow("quotes") << QStringLiteral("\"好\"店") << QStringLiteral("\"\"\"好\"\"店\"");
    QTest::newRow("a comma") << QStringLiteral("鞋,包") << QStringLiteral("\"鞋,包\"");
    QTest::newRow("a line break") << QStringLiteral("上\r\n下") << QStringLiteral("\"上\r\n下\"");
    // Both rules in one name: the apostrophe goes in first and the quoting comes after it, so the
    // apostrophe stands inside the outer quotes.
    QTest::newRow("a leading =") << QStringLiteral("=HYPERLINK(\"x\")") << QStringLiteral("\"'=HYPERLINK(\"\"x\"\")\"");
    QTest::newRow("a leading +") << QStringLiteral("+1") << QStringLiteral("'+1");
    QTest::newRow("a leading -") << QStringLiteral("-1") << QStringLiteral("'-1");
    QTest::newRow("a leading @") << QStringLiteral("@SUM(A1)") << QStringLiteral("'@SUM(A1)");
    // A Tab calls for the apostrophe but not for quotes, while the carriage return in the next row
    // is a line break and needs both.
    QTest::newRow("a leading Tab") << QStringLiteral("\t=1") << QStringLiteral("'\t=1");
    QTest::newRow("a leading carriage return") << QStringLiteral("\r=1") << QStringLiteral("\"'\r=1\"");
    // The NUL is joined on as a QChar to keep it a character of the string and not an end to it.
    QTest::newRow("a leading NUL") << QChar(0) + QStringLiteral("=1")
                                   << QStringLiteral("'") + QChar(0) + QStringLiteral("=1");
    QTest::newRow("an emoji") << QStringLiteral("店\U0001F600") << QStringLiteral("店\U0001F600");
    // An empty name stays an empty field without quotes, although the page itself shows such a
    // shop as 无店名.
    QTest::newRow("empty") << QString() << QString();
}

// Puts one shop with the given name through the page and compares the whole export, heading line
// and line ends included, so a column added to the export has to be added here too.
void TestResultsPage::writesCsvThatSpreadsheetsRead()
{
    QFETCH(QString, title);
    QFETCH(QString, field);
    // Built as a QJsonObject and not as text, so that quotes, control characters and the NUL in
    // the names are escaped by Qt on their way into the answer.
    const QJsonObject shop{{QStringLiteral("shop_title"), title},
                           {QStringLiteral("click_url"), QStringLiteral("https://a.test/?a=1,b")},
                           {QStringLiteral("seller_credit"), QStringLiteral("16")},
                           {QStringLiteral("shop_type"), QStringLiteral("B")}};
    show(shopsJson(QJsonDocument(shop).toJson(QJsonDocument::Compact), "1"));
    // The byte-order mark is looked at by itself: the way back from the page drops a leading one.
    QCOMPARE(RunPageScript(*m_view.page(), QStringLiteral("csvText().charCodeAt(0)")).toInt(), 0xFEFF);
    // Credit 16 is kind (16-1)/5 = 3, count (16-1)%5+1 = 1, hence 1goldencrown. The address is
    // quoted for its comma, and the last two fields are empty as the shop has neither mark nor
    // note. Eight columns in the heading, eight in the row, and a line end after each line.
    QCOMPARE(RunPageScript(*m_view.page(), QStringLiteral("csvText().slice(1)")).toString(),
             QStringLiteral("店铺名称,信用等级,信用级别,信用,商城,链接,标记,备注\r\n") + field +
                 QStringLiteral(",1goldencrown,16,1个金冠,是,\"https://a.test/?a=1,b\",,\r\n"));
}

void TestResultsPage::takesAHugeAnswerInTime()
{
    // A hundred thousand shops: writebody answers well within the page call's limit, the count line counts them
    // all, and the list draws only what is in view.
    QByteArray shops;
    // The credit i % 20 + 1 runs through 1 to 20 over and over, so every badge occurs.
    for (int i = 0; i < 100000; ++i)
        shops += R"({"shop_title":"店)" + QByteArray::number(i) + R"(","seller_credit":")" +
                 QByteArray::number(i % 20 + 1) + R"("},)";
    // Takes off the comma after the last shop, which JSON does not allow.
    shops.chop(1);
    const QJsonObject shown = show(shopsJson(shops, "100000"));
    QCOMPARE(shown.value(QLatin1String("summary")).toString(), QStringLiteral("共 100000 家店铺"));
    // ShownState counts the list elements in the document; staying under 100 with 100000 shops
    // shows that rows outside the view are not built.
    QVERIFY(shown.value(QLatin1String("titles")).toArray().size() < 100);
    // One heading and 100000 shops make 100001 lines. Each ends in a line break, so splitting
    // gives one more empty piece after the last: 100002. The export thus covers the rows that are
    // not drawn as well.
    QCOMPARE(RunPageScript(*m_view.page(), QStringLiteral("csvText().split('\\r\\n').length")).toInt(), 100002);
}

// The list holds two shops in each row, and only the total claimed by the service changes: equal,
// higher, missing or lower.
void TestResultsPage::countsInOneLine_data()
{
    QTest::addColumn<QByteArray>("total");
    QTest::addColumn<QString>("summary");
    QTest::newRow("the service's total and the rows agree") << QByteArray("2") << QStringLiteral("共 2 家店铺");
    QTest::newRow("the service found more than it listed")
        << QByteArray("1234") << QStringLiteral("共找到 1234 家店铺，列出 2 家");
    // An object in place of the number counts as no total at all, and the rows are then counted
    // instead.
    QTest::newRow("no total given") << QByteArray("{}") << QStringLiteral("共 2 家店铺");
    // A claim lower than the rows in hand cannot be used as the total, so the line counts the rows
    // and gives the service's number as its claim.
    QTest::newRow("the service's total below the rows is its word")
        << QByteArray("1") << QStringLiteral("列出 2 家（服务称共 1 家）");
}

void TestResultsPage::countsInOneLine()
{
    QFETCH(QByteArray, total);
    const QJsonObject shown =
        show(shopsJson(R"({"shop_title":"甲","seller_credit":"3"},{"shop_title":"乙","seller_credit":"4"})", total));
    // QTEST compares with the column named in its second argument, so this one needs no QFETCH.
    QTEST(shown.value(QLatin1String("summary")).toString(), "summary");
}

// The numbers in a query count the credit levels from 0, while seller_credit in an answer counts
// from 1: 4 is level 5, so 5个红心, and 19 is level 20, so 5个金冠.
void TestResultsPage::saysWhichSearchTheListAnswers_data()
{
    QTest::addColumn<QJsonObject>("status");
    QTest::addColumn<QString>("line");
    QTest::newRow("a keyword, mall shops only") << run::QueryStatus({QStringLiteral("江南"), true, 4, 19})
                                                << QStringLiteral("关键字：江南，5个红心 至 5个金冠，仅商城");
    // An empty keyword is said as 全部. The upper bound 10 is level 11, the first of the third kind,
    // hence 1个蓝冠.
    QTest::newRow("every category") << run::QueryStatus({QString(), false, 0, 10})
                                    << QStringLiteral("关键字：全部，1个红心 至 1个蓝冠");
    // With equal bounds the range is still written out in full, with both ends.
    QTest::newRow("markup in the keyword stays text") << run::QueryStatus({QStringLiteral("<b>鞋</b>"), false, 5, 5})
                                                      << QStringLiteral("关键字：<b>鞋</b>，1个蓝钻 至 1个蓝钻");
}

// The answer comes first and its query line second, by a status. In between the line must be
// empty, so that it never names the search before.
void TestResultsPage::saysWhichSearchTheListAnswers()
{
    QFETCH(QJsonObject, status);
    QFETCH(QString, line);
    show(SixShops);
    bridge::CallWriteStatus(*m_view.page(), status);
    const QString query = QStringLiteral("document.getElementById('query').textContent");
    QTRY_COMPARE(RunPageScript(*m_view.page(), query).toString(), line);
    // No element may be inside the line: a keyword with tags would have made one if it had been
    // put in as HTML.
    QCOMPARE(RunPageScript(*m_view.page(), QStringLiteral("document.querySelectorAll('#query *').length")).toInt(), 0);
    // The next results wait for their own line.
    show(SixShops);
    QCOMPARE(RunPageScript(*m_view.page(), query).toString(), QString());
}

void TestResultsPage::readsOddShops()
{
    // Fields that are objects or arrays, one that says it is its own text, a nesting thousands deep, an empty name:
    // each shop shows what can be read of it, and the shops around them are shown as usual.
    const QByteArray deep = QByteArray(5000, '[') + QByteArray(5000, ']');
    const QJsonObject shown = show(shopsJson(
        R"({"shop_title":"前","seller_credit":"3"},[{"shop_title":"数组"}],)"
        R"({"shop_title":{"toString":1},"seller_credit":{"valueOf":2,"toString":3},"click_url":["http://a.test"]},)"
        R"({"shop_title":[1,2],"seller_credit":)" +
            deep +
            R"(},)"
            R"({"shop_title":"","seller_credit":"16","shop_type":{"B":1}},)"
            R"({"shop_title":12345,"seller_credit":7},)"
            R"({"shop_title":"后","seller_credit":"3"})",
        "6"));
    // A name given as the number 12345 is shown as text, whereas objects and arrays count as no
    // name.
    QCOMPARE(shown.value(QLatin1String("titles")).toVariant().toStringList(),
             (QStringList{QStringLiteral("前"), QStringLiteral("（无店名）"), QStringLiteral("（无店名）"),
                          QStringLiteral("（无店名）"), QStringLiteral("12345"), QStringLiteral("后")}));
    // The fourth row has an empty name but a readable credit, 16, and keeps its badge: one bad
    // field does not spoil the others. A credit given as the number 7 works like the string "7".
    QCOMPARE(shown.value(QLatin1String("badges")).toVariant().toStringList(),
             (QStringList{QStringLiteral("badge kind0 count3"), QStringLiteral("badge"), QStringLiteral("badge"),
                          QStringLiteral("badge kind3 count1"), QStringLiteral("badge kind1 count2"),
                          QStringLiteral("badge kind0 count3")}));
    // The total given as 6 fits the rows that remain after the array is dropped, so the short form
    // of the line is right.
    QCOMPARE(shown.value(QLatin1String("summary")).toString(), QStringLiteral("共 6 家店铺"));
}

namespace {

// Where the focus is inside the page: "row N" for the list's row at position N (and whether it is in view,
// below the count line), a button's spoken name, or the focused element's id.
const QString FocusPlace = QStringLiteral(R"((function () {
    const focus = document.activeElement;
    const row = focus && focus.closest ? focus.closest('.shop') : null;
    if (row && focus === row) {
        const box = row.getBoundingClientRect();
        const head = document.getElementById('head').getBoundingClientRect();
        const inView = box.top >= head.bottom - 1 && box.bottom <= window.innerHeight + 1;
        return `row ${row.dataset.position} of ${row.getAttribute('aria-setsize')}` +
               ` at ${row.getAttribute('aria-posinset')}${inView ? '' : ' (out of view)'}`;
    }
    if (row)
        return focus.getAttribute('aria-label');
    return focus && focus.id ? focus.id : focus ? focus.tagName : '';
})())");

QByteArray manyShops(int count)
{
    QByteArray shops;
    for (int i = 0; i < count; ++i)
        shops += R"({"shop_title":"店)" + QByteArray::number(i) + R"(","click_url":"http://a.test/)" +
                 QByteArray::number(i) + R"(","seller_credit":")" + QByteArray::number(i % 20 + 1) + R"("},)";
    shops.chop(1);
    return shopsJson(shops, QByteArray::number(count));
}

} // namespace

// A notice comes from the window and not from an answer. It must cover the page without pushing
// the list down, and a new answer must not take it away.
void TestResultsPage::laysNoticesOverThePage()
{
    show(manyShops(100));
    const QString listTop = QStringLiteral("Math.round(document.getElementById('shops').getBoundingClientRect().top)");
    // Rounded in the script, so that fractions of a pixel do not count as a move.
    const int before = RunPageScript(*m_view.page(), listTop).toInt();
    bridge::CallWriteStatus(*m_view.page(), run::NoticeStatus(QStringLiteral("<b>文件</b> 其他用户也能读取")));
    const auto shown = [&] {
        return QJsonDocument::fromJson(RunPageScript(*m_view.page(), ShownState).toString().toUtf8()).object();
    };
    // Shown as text, over the page: the list does not move.
    QTRY_COMPARE(shown().value(QLatin1String("notice")).toString(), QStringLiteral("<b>文件</b> 其他用户也能读取"));
    QCOMPARE(RunPageScript(*m_view.page(), listTop).toInt(), before);
    QCOMPARE(shown().value(QLatin1String("note")).toString(), QString());
    // It stays through a new search, and goes when its cause does.
    show(manyShops(3));
    // Compared at once and not polled: show() has just read the new answer in, and the notice must
    // have survived exactly that.
    QCOMPARE(shown().value(QLatin1String("notice")).toString(), QStringLiteral("<b>文件</b> 其他用户也能读取"));
    // A notice status with an empty text is how the window takes a notice back.
    bridge::CallWriteStatus(*m_view.page(), run::NoticeStatus(QString()));
    QTRY_COMPARE(shown().value(QLatin1String("notice")).toString(), QString());
}

// Each row lists the keys pressed after the focus has reached row 0, and the place it must end at,
// worded as FocusPlace gives it. Positions count from 0, the place after "at" from 1.
void TestResultsPage::movesThroughTheListWithKeys_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("place");
    const int down = Qt::Key_Down, up = Qt::Key_Up, home = Qt::Key_Home, end = Qt::Key_End;
    const int pageDown = Qt::Key_PageDown, right = Qt::Key_Right, left = Qt::Key_Left, tab = Qt::Key_Tab;
    QTest::newRow("the first row takes the focus") << QList<int>{} << QStringLiteral("row 0 of 1000 at 1");
    QTest::newRow("Down twice") << QList<int>{down, down} << QStringLiteral("row 2 of 1000 at 3");
    QTest::newRow("Up at the top stays") << QList<int>{up} << QStringLiteral("row 0 of 1000 at 1");
    // Row 999 does not exist in the document until End is pressed, so the list has to draw it
    // before it can give it the focus.
    QTest::newRow("End, far beyond the rows drawn") << QList<int>{end} << QStringLiteral("row 999 of 1000 at 1000");
    QTest::newRow("End, then Home") << QList<int>{end, home} << QStringLiteral("row 0 of 1000 at 1");
    // %1 and %2: two pages less one row, as a position and as a place ("at").
    QTest::newRow("Page Down twice, then Up")
        << QList<int>{pageDown, pageDown, up} << QStringLiteral("row %1 of 1000 at %2");
    // Thirty rows are more than the view holds, so this also checks scrolling: FocusPlace would
    // add "(out of view)" to a row that was not brought into sight.
    QTest::newRow("Down past the view") << QList<int>(30, down) << QStringLiteral("row 30 of 1000 at 31");
    // With the focus on a button inside a row, FocusPlace gives the button's spoken name, here
    // that of the link button of row 1.
    QTest::newRow("Right reaches the row's first button") << QList<int>{down, right} << QStringLiteral("复制链接：店1");
    QTest::newRow("Right twice, its second") << QList<int>{right, right} << QStringLiteral("复制店名：店0");
    // The first Left goes from the second button to the first, the second one back to the row
    // itself.
    QTest::newRow("Left goes back to the row")
        << QList<int>{right, right, left, left} << QStringLiteral("row 0 of 1000 at 1");
    // After the list there is nothing more to focus in the page, so the body is what FocusPlace
    // reports. Had each row been a Tab stop, the focus would be on the next row.
    QTest::newRow("Tab leaves the list in one step") << QList<int>{down, tab} << QStringLiteral("BODY");
}

// Enters the list as a keyboard user would, by Tab from the last of the toggles, and then sends
// the row's keys as real key events to the widget that takes the page's input.
void TestResultsPage::movesThroughTheListWithKeys()
{
    QFETCH(QList<int>, keys);
    QFETCH(QString, place);
    show(manyShops(1000));
    m_view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m_view));
    // The list is one Tab stop: from the export button, Tab goes past the toggles' row into it.
    RunPageScript(*m_view.page(), QStringLiteral("document.querySelector('#kinds .toggle:last-child').focus()"));
    QTest::keyClick(m_view.focusProxy(), Qt::Key_Tab);
    // Waits for the focus to arrive before sending more keys; the row with no keys at all is
    // already decided here.
    QTRY_COMPARE(RunPageScript(*m_view.page(), FocusPlace).toString(), QStringLiteral("row 0 of 1000 at 1"));
    for (const int key : keys)
        QTest::keyClick(m_view.focusProxy(), Qt::Key(key));
    // How far Page Down goes depends on how many rows fit into the view, so that row of the table
    // is completed with the page's own number.
    if (place.contains(u'%')) {
        const int page = RunPageScript(*m_view.page(), QStringLiteral("rowsPerPage()")).toInt();
        // Guards the arithmetic below: a tiny page would make the expected position too close to
        // what a few single steps would reach.
        QVERIFY(page > 5);
        // With 8 rows per page, two presses of Page Down lead to position 16 and Up goes back to
        // 15, which is 2 * 8 - 1, at place 16, which is 2 * 8.
        place = place.arg(2 * page - 1).arg(2 * page);
    }
    // Each key is handled before the next script runs: the page answers in order.
    QTRY_COMPARE(RunPageScript(*m_view.page(), FocusPlace).toString(), place);
}

void TestResultsPage::bringsTheToolsIntoView_data()
{
    // A list of plain ints can hold 0 as a sign for "move the focus by script", as no real key has
    // that value.
    QTest::addColumn<QList<int>>("keys"); // 0: the focus moved to the sort box
    QTest::addColumn<QString>("focused"); // the focused element's id, or "row" for a row
    QTest::newRow("Ctrl+F") << QList<int>{Qt::Key_F} << QStringLiteral("filter");
    // Going back to the first row must bring the tools above it into sight too, and not just the
    // row.
    QTest::newRow("Home shows the top of the list with its tools")
        << QList<int>{Qt::Key_End, Qt::Key_Home} << QStringLiteral("row");
    // As Tab would bring it there from the page's start.
    QTest::newRow("the focus on the sort box") << QList<int>{0} << QStringLiteral("sort");
}

// Starts with the tools hidden under the sticky head, makes the move under test and then asks
// where the focus is and whether the tools can be seen whole.
void TestResultsPage::bringsTheToolsIntoView()
{
    QFETCH(QList<int>, keys);
    QFETCH(QString, focused);
    show(manyShops(1000));
    m_view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m_view));
    // The list scrolled by a little: the tools' row lies under the sticky head, still inside the view.
    RunPageScript(*m_view.page(), QStringLiteral("moveTo(0); scrollTo(0, document.getElementById('tools').offsetTop)"));
    for (const int key : keys) {
        if (key == 0)
            RunPageScript(*m_view.page(), QStringLiteral("document.getElementById('sort').focus()"));
        else
            QTest::keyClick(m_view.focusProxy(), Qt::Key(key), key == Qt::Key_F ? Qt::ControlModifier : Qt::NoModifier);
    }
    // The tools' row stands whole between the sticky head and the foot of the view.
    const QString toolsInView = QStringLiteral(R"((() => {
        const tools = document.getElementById('tools').getBoundingClientRect();
        const head = document.getElementById('head').getBoundingClientRect();
        const active = document.activeElement;
        const where = active.classList.contains('shop') ? 'row' : active.closest('[id]')?.id;
        return where + (tools.top >= head.bottom && tools.bottom <= innerHeight ? ' in view' : ' hidden');
    })())");
    QTRY_COMPARE(RunPageScript(*m_view.page(), toolsInView).toString(), focused + QStringLiteral(" in view"));
}

// Opens a row's menu by key, picks an entry by key and checks that the focus comes back to the
// row. The letters at the end of some entries are their shortcuts, joined on by textContent.
void TestResultsPage::offersARowsActionsInItsMenu()
{
    m_view.page()->settings()->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
    show(manyShops(3));
    m_view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m_view));
    RunPageScript(*m_view.page(), QStringLiteral("document.querySelector('#shops > li[data-position=\"1\"]').focus()"));
    QTest::keyClick(m_view.focusProxy(), Qt::Key_Menu);
    const QString items =
        QStringLiteral("[...document.querySelectorAll('.rowmenu .menuitem')].map(item => item.textContent).join()");
    // The whole menu is compared, so an entry added, dropped or moved shows up here and changes
    // how many Downs lead to the one picked below.
    QTRY_COMPARE(RunPageScript(*m_view.page(), items).toString(),
                 QStringLiteral("打开链接,复制链接,复制店名,★ 关注S,✓ 已处理D,✕ 不再显示X,添加备注…N"));
    const QString focused = QStringLiteral("document.activeElement.textContent");
    // The first entry must have the focus before the arrows are sent, as the two Downs count from
    // it: 打开链接, 复制链接, 复制店名.
    QTRY_COMPARE(RunPageScript(*m_view.page(), focused).toString(), QStringLiteral("打开链接"));
    QTest::keyClick(m_view.focusProxy(), Qt::Key_Down);
    QTest::keyClick(m_view.focusProxy(), Qt::Key_Down);
    QTest::keyClick(m_view.focusProxy(), Qt::Key_Return);
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("店1"));
    // The menu is gone and the row has the focus again; Escape closes a menu without doing anything.
    QCOMPARE(RunPageScript(*m_view.page(), items).toString(), QString());
    QCOMPARE(RunPageScript(*m_view.page(), FocusPlace).toString(), QStringLiteral("row 1 of 3 at 2"));
    QTest::keyClick(m_view.focusProxy(), Qt::Key_Menu);
    // The menu has to be open before Escape is sent, or the key would act on the list itself.
    QTRY_VERIFY(!RunPageScript(*m_view.page(), items).toString().isEmpty());
    QTest::keyClick(m_view.focusProxy(), Qt::Key_Escape);
    QTRY_COMPARE(RunPageScript(*m_view.page(), items).toString(), QString());
    QCOMPARE(RunPageScript(*m_view.page(), FocusPlace).toString(), QStringLiteral("row 1 of 3 at 2"));
}

// Covers what the pointer meets: a look of its own for the row under it, the count line on top of
// the scrolled rows, links no wider than the name, and toggles that do not change their width. The
// positions are asked of the page, as they depend on fonts and layout.
void TestResultsPage::staysSteadyUnderThePointer()
{
    show(manyShops(100));
    // The row under the pointer looks apart from the keyboard's current row (the first), and from the others.
    m_view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m_view));
    RunPageScript(*m_view.page(), QStringLiteral("moveTo(0)"));
    // A point 20 pixels into the third row at half its height, rounded since the mouse event takes
    // whole pixels.
    const QVariantList third = QJsonDocument::fromJson(RunPageScript(*m_view.page(), QStringLiteral(R"((() => {
        const box = document.querySelector('#shops > li:nth-child(3)').getBoundingClientRect();
        return JSON.stringify([Math.round(box.left + 20), Math.round(box.top + box.height / 2)]);
    })())"))
                                                           .toString()
                                                           .toUtf8())
                                   .array()
                                   .toVariantList();
    // Ends the test here if the script gave no point, before the two elements are read.
    QCOMPARE(third.size(), 2);
    QTest::mouseMove(m_view.focusProxy(), QPoint(third.at(0).toInt(), third.at(1).toInt()));
    // Three different colours among rows 1, 3 and 5 mean that the current row, the hovered row and
    // an ordinary row can be told apart. The set would have two members if any pair looked alike.
    const QString looks = QStringLiteral(R"((() => {
        const face = n => getComputedStyle(document.querySelector(`#shops > li:nth-child(${n})`)).backgroundColor;
        const hovered = document.querySelector('#shops > li:nth-child(3)').matches(':hover');
        return hovered && new Set([face(1), face(3), face(5)]).size === 3;
    })())");
    // The pointer's move reaches the page some time later, so the hover state is polled.
    QTRY_VERIFY(RunPageScript(*m_view.page(), looks).toBool());
    // Scrolled, the count line lies over the rows, and a point on it is the count line, not a shop.
    const QString hit = QStringLiteral(R"((function (scroll) {
        window.scrollTo(0, scroll);
        drawRows();
        const head = document.getElementById('summary').getBoundingClientRect();
        const onHead = document.elementFromPoint(head.left + 40, head.top + head.height / 2);
        const row = document.querySelector('#shops > li:nth-child(8)');
        let blank = null;
        if (row) {
            const box = row.getBoundingClientRect();
            const title = row.querySelector('.title').getBoundingClientRect();
            blank = document.elementFromPoint((title.right + box.right) / 2 - 40, box.top + box.height / 2);
        }
        const toggles = [...document.querySelectorAll('#kinds .toggle')];
        return JSON.stringify({ head: onHead.closest('#head') !== null, blankIsLink: blank !== null && blank.closest('a') !== null,
                                widths: toggles.map(t => t.offsetWidth), hints: toggles.map(t => t.title) });
    }))");
    // The script is a function in brackets, so adding "(400)" calls it with that scroll position.
    // It calls drawRows() itself, because the scroll event that would redraw the rows comes after
    // the script has gone on to measure.
    const QJsonObject scrolled =
        QJsonDocument::fromJson(RunPageScript(*m_view.page(), hit + QStringLiteral("(400)")).toString().toUtf8())
            .object();
    QVERIFY(scrolled.value(QLatin1String("head")).toBool());
    // Only the name is a link, not the blank rest of its row.
    QVERIFY(!scrolled.value(QLatin1String("blankIsLink")).toBool());
    // The hints name each toggle's credit range, five levels to a kind, with the mall toggle last.
    QCOMPARE(scrolled.value(QLatin1String("hints")).toVariant().toStringList(),
             (QStringList{QStringLiteral("红心（1–5 级）"), QStringLiteral("蓝钻（6–10 级）"),
                          QStringLiteral("蓝冠（11–15 级）"), QStringLiteral("金冠（16–20 级）"),
                          QStringLiteral("商城店铺")}));
    // The toggles keep their widths whatever their counts (here all of them drop to none).
    RunPageScript(*m_view.page(), QStringLiteral("const f = document.getElementById('filter'); f.value = 'zzz';"
                                                 "f.dispatchEvent(new Event('input'))"));
    // With a filter that matches nothing there is no eighth row, and the script leaves its blank
    // point at null; of this result just the widths are used.
    const QJsonObject narrowed =
        QJsonDocument::fromJson(RunPageScript(*m_view.page(), hit + QStringLiteral("(0)")).toString().toUtf8())
            .object();
    // Both lists come from the same five toggles, before and after their counts fell to none.
    QCOMPARE(narrowed.value(QLatin1String("widths")), scrolled.value(QLatin1String("widths")));
}

// More shops come after those listed: the order, the row with the focus (where it stands on the screen) and an open
// menu stay.
void TestResultsPage::keepsItsPlaceWhileRowsAreAppended()
{
    // The answer claims 200 shops but lists 100, as the first page of several does; the count line
    // then has the form with both numbers.
    QByteArray first = manyShops(100);
    first.replace(R"("total_results":100)", R"("total_results":200)");
    show(first);
    m_view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m_view));
    // The new shops have the highest credit: in this order they come before the row with the focus.
    const QString state =
        QStringLiteral("[document.getElementById('summary').textContent, document.getElementById('sort').value,"
                       " currentRow()?.querySelector('.title').textContent, currentRow()?.getBoundingClientRect().top,"
                       " document.activeElement === currentRow()].join('|')");
    RunPageScript(*m_view.page(), QStringLiteral("{ const s = document.getElementById('sort'); s.value = 'credit-down';"
                                                 "s.dispatchEvent(new Event('change')); moveTo(30); }"));
    // Taken after the sort and moveTo(30), so the row being watched is in the middle of the list,
    // with others above it that could push it.
    const QStringList before = RunPageScript(*m_view.page(), state).toString().split(u'|');
    QCOMPARE(before.at(0), QStringLiteral("共找到 200 家店铺，列出 100 家"));
    // Makes sure at the outset that the row has the focus, since the later comparison would
    // otherwise find "false" equal to "false".
    QCOMPARE(before.at(4), QStringLiteral("true"));

    // Appends 40 shops named 店100 to 店139 with the highest credit. The host becomes part of their
    // addresses, which makes the second batch differ from the first.
    const auto append = [&](const QByteArray& host) {
        QByteArray more;
        for (int i = 100; i < 140; ++i)
            more += R"({"shop_title":"店)" + QByteArray::number(i) + R"(","click_url":"http://)" + host + "/" +
                    QByteArray::number(i) + R"(","seller_credit":"20"},)";
        more.chop(1);
        return AppendBody(*m_view.page(), shopsJson(more, "200"));
    };
    QVERIFY(append("a.test"));
    // Read at once: AppendBody has reported that the page took the rows in.
    const QStringList after = RunPageScript(*m_view.page(), state).toString().split(u'|');
    QCOMPARE(after.at(0), QStringLiteral("共找到 200 家店铺，列出 140 家"));
    // From the second part on nothing may differ, which includes the row's distance from the top
    // of the view.
    QCOMPARE(after.mid(1), before.mid(1));

    // A menu open on a row stays open, with the focus in it.
    const QString menu =
        QStringLiteral("[document.querySelector('.rowmenu') !== null,"
                       " document.querySelector('.rowmenu')?.contains(document.activeElement)].join()");
    RunPageScript(*m_view.page(), QStringLiteral("openRowMenu(currentRow(), 10, 10)"));
    QCOMPARE(RunPageScript(*m_view.page(), menu).toString(), QStringLiteral("true,true"));
    // This batch comes while the menu is open; its addresses are on another host, so its shops are
    // not those of the first batch.
    QVERIFY(append("b.test"));
    QCOMPARE(RunPageScript(*m_view.page(), menu).toString(), QStringLiteral("true,true"));
}

// The strip at the foot says which page and how far; the count line says why the loading stopped.
void TestResultsPage::showsHowLoadingStands()
{
    // Forty shops of a claimed 200, so there is more to load and the page offers it.
    QByteArray first = manyShops(40);
    first.replace(R"("total_results":40)", R"("total_results":200)");
    show(first);
    // Five parts again: whether the strip is hidden, its text, whether the button for more is
    // hidden, whether that button is disabled, and the note under the count line.
    const QString strip =
        QStringLiteral("[document.getElementById('paging').hidden, document.getElementById('paging-text').textContent,"
                       " document.getElementById('more').hidden, document.getElementById('load-next').ariaDisabled,"
                       " document.getElementById('pages-note').textContent].join('|')");
    // Before any paging status: no strip, the button for the next page on offer and no note.
    QCOMPARE(RunPageScript(*m_view.page(), strip).toString(), QStringLiteral("true||false|false|"));
    // The text uses the numbers as page 3 of 5 and 120 of 200 listed. The last number, 2, is the
    // count of repeated shops, which is not said until the loading has stopped.
    bridge::CallWriteStatus(*m_view.page(), run::PagesStatus(QStringLiteral("loading"), 3, 5, 120, 200, 200, 2));
    QTRY_COMPARE(RunPageScript(*m_view.page(), strip).toString(),
                 QStringLiteral("false|正在载入第 3 / 5 页…… 已列出 120 / 200 家|false|true|"));
    // The reason and the limit are added by hand to the status that run::PagesStatus makes. The
    // sentence takes its 100 pages from pageLimit and not from the page numbers.
    QJsonObject stopped = run::PagesStatus(QStringLiteral("stopped"), 100, 5, 4000, 9000, 9000, 2);
    stopped.insert(QStringLiteral("reason"), QStringLiteral("page-limit"));
    stopped.insert(QStringLiteral("pageLimit"), 100);
    bridge::CallWriteStatus(*m_view.page(), stopped);
    // The strip is hidden but keeps its old text, which is why that text is expected here with
    // "true" in front of it. The button for more goes too, since the service gives no further
    // pages, and the repeated shops are now mentioned after the reason.
    QTRY_COMPARE(RunPageScript(*m_view.page(), strip).toString(),
                 QStringLiteral("true|正在载入第 3 / 5 页…… 已列出 120 / 200 家|true|false|"
                                "服务最多提供 100 页，载入已停止。 另有 2 家重复的店铺未列出。"));
    // A screen reader hears how it ended, and the bar has a name.
    QCOMPARE(RunPageScript(*m_view.page(), QStringLiteral("document.getElementById('pages-note').ariaLive")).toString(),
             QStringLiteral("polite"));
    QCOMPARE(RunPageScript(*m_view.page(), QStringLiteral("document.getElementById('paging-progress').ariaLabel"))
                 .toString(),
             QStringLiteral("载入进度"));
}

// The count line follows the service's last word; a new host ends the paging with a sentence of its own.
void TestResultsPage::countsWhatTheLastPageSaid()
{
    // The first page claims 50 shops in all, which the statuses below correct downwards and
    // upwards.
    QByteArray first = manyShops(40);
    first.replace(R"("total_results":40)", R"("total_results":50)");
    show(first);
    // The second page has the same addresses under other names, 铺 for 店, and brings the list to
    // 80.
    QVERIFY(AppendBody(*m_view.page(), manyShops(40).replace("店", "铺")));
    // The two totals of this status agree on 50, fewer than the 80 listed, so the line must fall
    // back on giving the service's number as its claim.
    QJsonObject stopped = run::PagesStatus(QStringLiteral("stopped"), 2, 2, 80, 50, 50, 0);
    stopped.insert(QStringLiteral("reason"), QStringLiteral("count-differs"));
    bridge::CallWriteStatus(*m_view.page(), stopped);
    const QString summary = QStringLiteral("document.getElementById('summary').textContent");
    QTRY_COMPARE(RunPageScript(*m_view.page(), summary).toString(), QStringLiteral("列出 80 家（服务称共 50 家）"));
    // The two totals differ, 50 before and 300 now, to show which one the count line follows: the
    // later one.
    bridge::CallWriteStatus(*m_view.page(), run::PagesStatus(QStringLiteral("more"), 3, 2, 80, 50, 300, 0));
    QTRY_COMPARE(RunPageScript(*m_view.page(), summary).toString(), QStringLiteral("共找到 300 家店铺，列出 80 家"));

    // A change of host makes the remaining pages unreachable from this list, so the note asks for
    // a new search and the button for more has to go.
    QJsonObject moved = run::PagesStatus(QStringLiteral("stopped"), 3, 8, 80, 300, 300, 0);
    moved.insert(QStringLiteral("reason"), QStringLiteral("host-changed"));
    bridge::CallWriteStatus(*m_view.page(), moved);
    QTRY_COMPARE(
        RunPageScript(*m_view.page(), QStringLiteral("document.getElementById('pages-note').textContent")).toString(),
        QStringLiteral("搜索服务已更换：要载入其余的页，请重新搜索。"));
    QCOMPARE(RunPageScript(*m_view.page(), QStringLiteral("document.getElementById('more').hidden")).toBool(), true);
}

// The comparison names shops by their place in the answer: 1 and 2 are new, 0 has risen in credit,
// and 3 is how many are gone. The marks column gives the signs of the six rows in order, with
// nothing between two commas for a row without one.
void TestResultsPage::saysWhatChangedSinceTheLastSearch_data()
{
    history::Comparison changed{QDateTime(QDate(2027, 1, 3), QTime(5, 49)), 1, false, {{1, 2}, {0}, 3}, true};
    // The same comparison, except that the number of shops gone is not settled yet. The line must
    // then leave that part out and not say that none are gone.
    history::Comparison unknownGone = changed;
    unknownGone.removedCounted = false;
    // The last search read fewer pages than this one, so shops missing from it may just not have
    // been loaded. Nothing is then called new, and the line says why.
    history::Comparison fewer{QDateTime(QDate(2027, 1, 3), QTime(5, 49)), 1, true, {}, false};
    QTest::addColumn<QJsonObject>("status");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("marks");
    // The order in the line is new, gone, risen; a row's sign for risen comes from the shop's
    // place 0, those for new from 1 and 2.
    QTest::newRow("new, gone and risen") << run::ChangesStatus(changed)
                                         << QStringLiteral("比上次（1月3日 05:49）新增 2 家，减少 3 家，信用升级 1 家")
                                         << QStringLiteral("↑,新,新,,,");
    QTest::newRow("gone not yet known") << run::ChangesStatus(unknownGone)
                                        << QStringLiteral("比上次（1月3日 05:49）新增 2 家，信用升级 1 家")
                                        << QStringLiteral("↑,新,新,,,");
    QTest::newRow("the last one read fewer pages")
        << run::ChangesStatus(fewer) << QStringLiteral("上次（1月3日 05:49）只载入了 1 页，无从比较新增。")
        << QStringLiteral(",,,,,");
}

// The line and the marks come from the same status, so waiting for the line to appear is enough
// before reading both.
void TestResultsPage::saysWhatChangedSinceTheLastSearch()
{
    QFETCH(QJsonObject, status);
    show(SixShops);
    bridge::CallWriteStatus(*m_view.page(), status);
    QTRY_VERIFY(!RunPageScript(*m_view.page(), QStringLiteral("document.getElementById('since').hidden")).toBool());
    QTEST(RunPageScript(*m_view.page(), QStringLiteral("document.getElementById('since').textContent")).toString(),
          "line");
    // Builds one entry per row from the two signs a row can have, in the document's order, which
    // is the answer's order here as nothing is sorted.
    QTEST(RunPageScript(*m_view.page(),
                        QStringLiteral("[...document.querySelectorAll('#shops > li')].map(row => "
                                       "(row.querySelector('.rose') ? '↑' : '') + (row.querySelector('.new') ? '新' : "
                                       "'')).join()"))
              .toString(),
          "marks");
}

// The searches kept as the page lists them: what each asked for, when, and whether the window searched by itself.
void TestResultsPage::listsTheSearchesKept()
{
    history::SearchSummary startup;
    startup.id = 4;
    // The order of these fields is keyword, lowest level, highest level, mall shops only, host,
    // which differs from that of the query above. The levels count from 0 here too: 4 is 5个红心 and
    // 19 is 5个金冠.
    startup.inputs = {QString(), 4, 19, false, QStringLiteral("127.0.0.1:8080")};
    startup.ran = QDateTime(QDate(2027, 1, 3), QTime(5, 49));
    startup.shopCount = 40;
    startup.startup = true;
    // A copy of the first search with another id and keyword and without the startup flag, so the
    // differences between the two lines come from those fields alone.
    history::SearchSummary shoes = startup;
    shoes.id = 5;
    shoes.inputs.keyword = QStringLiteral("鞋");
    shoes.startup = false;
    // The list is shown in the order given here, the search with the keyword first.
    bridge::CallWriteStatus(*m_view.page(), run::HistoryStatus({shoes, startup}));
    const QString rows = QStringLiteral("[...document.querySelectorAll('#searches > li')]"
                                        ".map(row => row.getAttribute('aria-label')).join('|')");
    // An empty keyword is said as 全部, and the startup search has the extra words 启动时 before its
    // number of shops.
    QTRY_COMPARE(
        RunPageScript(*m_view.page(), rows).toString(),
        QStringLiteral(
            "鞋，5个红心 至 5个金冠，1月3日 05:49，40 家|全部，5个红心 至 5个金冠，1月3日 05:49，启动时，40 家"));
    // An empty list of searches is said in the count line, so the view does not just turn blank.
    bridge::CallWriteStatus(*m_view.page(), run::HistoryStatus({}));
    QTRY_COMPARE(
        RunPageScript(*m_view.page(), QStringLiteral("document.getElementById('summary').textContent")).toString(),
        QStringLiteral("还没有保存的搜索。"));
}

// The searches kept move by the list's keys; Escape gives the list shown before back as it was.
void TestResultsPage::movesThroughTheSearchesKeptAndLeavesThem()
{
    // The state to come back to: six shops, a query line and a filter that leaves three of them.
    // Leaving the searches must restore each part.
    show(SixShops);
    bridge::CallWriteStatus(*m_view.page(), run::QueryStatus({QStringLiteral("江南"), false, 4, 19}));
    RunPageScript(*m_view.page(), QStringLiteral("{ const f = document.getElementById('filter'); f.value = '江南';"
                                                 "f.dispatchEvent(new Event('input')); }"));
    history::SearchSummary search;
    search.ran = QDateTime(QDate(2027, 1, 3), QTime(5, 49));
    QList<history::SearchSummary> searches;
    // The searches differ in their id alone; the id is what the focused row is recognised by
    // below.
    for (int id = 1; id <= 3; ++id) {
        search.id = id;
        searches.append(search);
    }
    bridge::CallWriteStatus(*m_view.page(), run::HistoryStatus(searches));
    // An element without an id of a search gives an empty string, so the polling goes on until a
    // row of that list has the focus.
    const auto focused = [this] {
        return RunPageScript(*m_view.page(), QStringLiteral("document.activeElement.dataset.id ?? ''")).toString();
    };
    QVERIFY(QTest::qWaitForWindowActive(&m_view));
    // The first search takes the focus by itself once the list is shown; the keys below count on
    // starting there.
    QTRY_COMPARE(focused(), QStringLiteral("1"));
    // Waits after each key, so that Down starts from the row Home has reached: from the first to
    // the second, id 2.
    for (const auto& [key, id] : {std::pair{Qt::Key_End, "3"}, {Qt::Key_Home, "1"}, {Qt::Key_Down, "2"}}) {
        QTest::keyClick(m_view.focusProxy(), key);
        QTRY_COMPARE(focused(), QString::fromLatin1(id));
    }
    QTest::keyClick(m_view.focusProxy(), Qt::Key_Escape);
    const QString state = QStringLiteral("[document.getElementById('searches').hidden, document.getElementById('shops')"
                                         ".hidden, document.getElementById('query').textContent, "
                                         "document.getElementById('summary').textContent].join('|')");
    // The searches are hidden, the shops are back, and both the query line and the filtered count
    // read as before; 江南 matches three of the six names.
    QTRY_COMPARE(RunPageScript(*m_view.page(), state).toString(),
                 QStringLiteral("true|false|关键字：江南，5个红心 至 5个金冠|显示 3 / 6 家店铺"));
    // The focus must return to a row of the shops and not stay on the hidden list or fall to the
    // body.
    QCOMPARE(RunPageScript(*m_view.page(), QStringLiteral("document.activeElement.className")).toString(),
             QStringLiteral("shop"));
}

// A kept list says when it was kept and offers to search again; the new shops of a comparison can be shown alone.
void TestResultsPage::showsAKeptListAndOnlyWhatIsNew()
{
    show(SixShops);
    // The line ends in 重新搜索, the text of the control beside it that repeats the search, since
    // textContent joins both.
    bridge::CallWriteStatus(*m_view.page(), run::KeptStatus(QDateTime(QDate(2027, 1, 2), QTime(5, 49))));
    const QString since = QStringLiteral("document.getElementById('since').textContent");
    QTRY_COMPARE(RunPageScript(*m_view.page(), since).toString(), QStringLiteral("保存于 1月2日 05:49 的结果重新搜索"));
    // A kept list has no further pages to load.
    QCOMPARE(RunPageScript(*m_view.page(), QStringLiteral("document.getElementById('more').hidden")).toBool(), true);

    show(SixShops);
    // The shops at places 1 and 4 are new, 北京书店 and 江南茶庄, and none are gone or risen.
    bridge::CallWriteStatus(
        *m_view.page(),
        run::ChangesStatus({QDateTime(QDate(2027, 1, 3), QTime(5, 49)), 1, false, {{1, 4}, {}, 0}, true}));
    // The toggle for new shops is added after the fixed ones, so it is the last; its label carries
    // the number of shops it would leave.
    const QString toggle = QStringLiteral("[...document.querySelectorAll('#kinds .toggle')].pop()");
    QTRY_COMPARE(RunPageScript(*m_view.page(), toggle + QStringLiteral(".getAttribute('aria-label')")).toString(),
                 QStringLiteral("只看新增：2 家"));
    RunPageScript(*m_view.page(), toggle + QStringLiteral(".click()"));
    QTRY_COMPARE(
        RunPageScript(*m_view.page(), QStringLiteral("document.getElementById('summary').textContent")).toString(),
        QStringLiteral("显示 2 / 6 家店铺"));
    // Read from the page's own list of shown shops and not from the rows, so it covers the
    // narrowing itself, whatever is drawn.
    QCOMPARE(RunPageScript(*m_view.page(), QStringLiteral("view.shown.map(shop => shop.title).join()")).toString(),
             QStringLiteral("北京书店,江南茶庄"));
}

// Escape takes back the selection, then the filter, whether the focus is on a row or in the filter box.
void TestResultsPage::takesEscapeInOneOrderEverywhere()
{
    // The focus is put in the filter box, the harder case: there Escape could clear the text at
    // once and leave the selection standing.
    show(SixShops);
    QVERIFY(QTest::qWaitForWindowActive(&m_view));
    RunPageScript(*m_view.page(), QStringLiteral("{ const f = document.getElementById('filter'); f.value = '江南';"
                                                 "f.dispatchEvent(new Event('input')); moveTo(0); selectOnly(0);"
                                                 "selectRange(1); f.focus(); }"));
    const QString state = QStringLiteral("[view.selected.size, document.getElementById('filter').value].join('|')");
    // Two rows of the three that the filter leaves are selected, from 0 to 1.
    QCOMPARE(RunPageScript(*m_view.page(), state).toString(), QStringLiteral("2|江南"));
    QTest::keyClick(m_view.focusProxy(), Qt::Key_Escape);
    // After the first Escape the selection is empty and the filter untouched; the second one then
    // clears the filter.
    QTRY_COMPARE(RunPageScript(*m_view.page(), state).toString(), QStringLiteral("0|江南"));
    QTest::keyClick(m_view.focusProxy(), Qt::Key_Escape);
    QTRY_COMPARE(RunPageScript(*m_view.page(), state).toString(), QStringLiteral("0|"));
}

// Copying rows taken together that have no link says so, and how many of them had one.
void TestResultsPage::saysWhenSelectedRowsHaveNoLink()
{
    // Two shops without an address and one with one. The first range takes the two without, the
    // second adds the third.
    show(
        shopsJson(R"({"shop_title":"甲"},{"shop_title":"乙"},{"shop_title":"丙","click_url":"http://a.test/3"})", "3"));
    m_view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m_view));
    RunPageScript(*m_view.page(), QStringLiteral("moveTo(0)"));
    const QString message = QStringLiteral("document.getElementById('message').textContent");
    RunPageScript(*m_view.page(), QStringLiteral("selectOnly(0); selectRange(1); "
                                                 "document.getElementById('copy-selected').click()"));
    // Nothing can be copied, so the user gets a sentence in place of a button that seems to do
    // nothing.
    QTRY_COMPARE(RunPageScript(*m_view.page(), message).toString(), QStringLiteral("选中的店铺没有链接。"));
    m_view.page()->settings()->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
    // The range grows from its anchor at 0 to 2, so it holds three shops: one link is copied and
    // two are counted as lacking one.
    RunPageScript(*m_view.page(), QStringLiteral("selectRange(2); document.getElementById('copy-selected').click()"));
    QTRY_COMPARE(RunPageScript(*m_view.page(), message).toString(),
                 QStringLiteral("已复制 1 家的链接（2 家没有链接）。"));
}

// Nothing moves sideways when the last row goes, and the tools stay whole when a note grows the head.
void TestResultsPage::movesNothingSidewaysOrUnderTheHead()
{
    // Forty shops of 80 make the list long enough to scroll, and leave more to load for the second
    // half of the test.
    QByteArray first = manyShops(40);
    first.replace(R"("total_results":40)", R"("total_results":80)");
    show(first);
    // The export button serves as the mark for sideways movement: when an empty list takes the
    // scroll bar away, the button would shift by its width unless room is kept for it.
    const QString exportLeft = QStringLiteral("document.getElementById('export').getBoundingClientRect().left");
    const double before = RunPageScript(*m_view.page(), exportLeft).toDouble();
    RunPageScript(*m_view.page(), QStringLiteral("{ const f = document.getElementById('filter'); f.value = '无此店';"
                                                 "f.dispatchEvent(new Event('input')); }"));
    QCOMPARE(RunPageScript(*m_view.page(), exportLeft).toDouble(), before);
    RunPageScript(*m_view.page(), QStringLiteral("{ const f = document.getElementById('filter'); f.value = '';"
                                                 "f.dispatchEvent(new Event('input')); }"));

    bridge::CallWriteStatus(*m_view.page(), run::PagesStatus(QStringLiteral("loading"), 2, 2, 40, 80, 80, 0));
    QJsonObject stopped = run::PagesStatus(QStringLiteral("stopped"), 2, 2, 80, 80, 80, 0);
    stopped.insert(QStringLiteral("reason"), QStringLiteral("count-differs"));
    bridge::CallWriteStatus(*m_view.page(), stopped);
    // The note under the count line makes the head taller, so the tools are measured after it has
    // appeared.
    QTRY_VERIFY(
        !RunPageScript(*m_view.page(), QStringLiteral("document.getElementById('pages-note').hidden")).toBool());
    // One pixel is allowed for rounding; beyond that the tools would lie partly under the head.
    QVERIFY(RunPageScript(*m_view.page(),
                          QStringLiteral("document.getElementById('tools').getBoundingClientRect().top >= "
                                         "document.getElementById('head').getBoundingClientRect().bottom - 1"))
                .toBool());
}

// The figures stand in columns of their own, a figure that makes no sense as "—", in the row's spoken name too; their
// heads order the list, a second press the other way, with shops lacking the figure last.
void TestResultsPage::showsTheFiguresOfEachShop()
{
    // The headings of the figures are displayed in a view of this width, which the check on
    // offsetParent below confirms.
    m_view.resize(900, 400);
    // The guard puts the size back on every way out. A failed check returns from the function at
    // once, and the tests after it would otherwise run in the wide view.
    const auto restore = qScopeGuard([this] { m_view.resize(462, 332); });
    // The rate counts hundredths of a percent: 1234.00 is 12.34%. "1e400" is too large for a
    // number and becomes infinite, -5 makes no sense as a count, and the second shop has no
    // auction_count; these three must come out as "—".
    show(shopsJson(R"({"shop_title":"甲","seller_nick":"小张","commission_rate":"1234.00","total_auction":"12000",)"
                   R"("auction_count":"320"},{"shop_title":"乙","commission_rate":"1e400","total_auction":-5},)"
                   R"({"shop_title":"丙","commission_rate":"550.00","total_auction":"9","auction_count":"7"})",
                   "3"));
    const QString rows = QStringLiteral("[...document.querySelectorAll('#shops > li')].map(row => "
                                        "[...row.querySelectorAll('.figures span')].map(c => c.textContent).join('/'))"
                                        ".join('|')");
    // A figure from ten thousand up is shortened, 12000 to 1.2万, while 320 stays. A missing
    // shopkeeper's name is left empty and gets no "—".
    QTRY_COMPARE(RunPageScript(*m_view.page(), rows).toString(),
                 QStringLiteral("小张/12.34%/1.2万/320|/—/—/—|/5.5%/9/7"));
    QCOMPARE(RunPageScript(*m_view.page(), QStringLiteral("document.querySelector('#shops > li')"
                                                          ".getAttribute('aria-label')"))
                 .toString(),
             QStringLiteral("甲，掌柜 小张，佣金 12.34%，推广 1.2万，商品 320"));
    // offsetParent is null for an element that is not displayed, so this waits until the headings
    // are there to be pressed.
    QTRY_VERIFY(!RunPageScript(*m_view.page(), QStringLiteral("document.getElementById('figure-heads').offsetParent "
                                                              "=== null"))
                     .toBool());
    const QString titles = QStringLiteral("view.shown.map(shop => shop.title).join()");
    RunPageScript(*m_view.page(), QStringLiteral("document.querySelector('#figure-heads [data-figure=commission]')"
                                                 ".click()"));
    // The first press orders from high to low, 12.34% before 5.5%; 乙 has no usable rate and comes
    // last.
    QTRY_COMPARE(RunPageScript(*m_view.page(), titles).toString(), QStringLiteral("甲,丙,乙"));
    RunPageScript(*m_view.page(), QStringLiteral("document.querySelector('#figure-heads [data-figure=commission]')"
                                                 ".click()"));
    // The second press turns the order of the known rates round, and 乙 still stays last; a mere
    // reversal of the list would have put it first.
    QTRY_COMPARE(RunPageScript(*m_view.page(), titles).toString(), QStringLiteral("丙,甲,乙"));
    // The sort box and the headings are two ways to the same setting, so the box must show what
    // the heading chose.
    QCOMPARE(RunPageScript(*m_view.page(), QStringLiteral("document.getElementById('sort').value")).toString(),
             QStringLiteral("commission-up"));

    // A rate that rose since the search compared with is marked, and said.
    history::Comparison rose{QDateTime(QDate(2027, 1, 3), QTime(5, 49)), 1, false, {}, true};
    // The 0 is the shop's place in the answer. In the current order 甲 stands second, so the check
    // below finds the row by data-index and not by its position.
    rose.changes.commissionRose = {0};
    bridge::CallWriteStatus(*m_view.page(), run::ChangesStatus(rose));
    QTRY_VERIFY(RunPageScript(*m_view.page(), QStringLiteral("document.querySelector('#shops .shop[data-index=\"0\"] "
                                                             ".rate-rose') !== null"))
                    .toBool());
    QVERIFY(RunPageScript(*m_view.page(), QStringLiteral("document.getElementById('since').textContent"))
                .toString()
                .endsWith(QStringLiteral("佣金上调 1 家")));
}

// The paging controls keep the focus off the page body, rows moved to stay above the loading strip, and the note
// that comes under the count line moves no row under the pointer.
void TestResultsPage::keepsTheFocusAndThePlaceWhileLoading()
{
    QByteArray first = manyShops(40);
    first.replace(R"("total_results":40)", R"("total_results":200)");
    show(first);
    // Gives the id where there is one and otherwise the class, so that a row of the list, which is
    // known by its class, can be told as well.
    const auto focused = [this] {
        return RunPageScript(*m_view.page(), QStringLiteral("document.activeElement.id || document.activeElement."
                                                            "className"))
            .toString();
    };
    // Stands for a user who has just pressed the button by keyboard.
    RunPageScript(*m_view.page(), QStringLiteral("document.getElementById('load-next').focus()"));
    bridge::CallWriteStatus(*m_view.page(), run::PagesStatus(QStringLiteral("loading"), 2, 5, 40, 200, 200, 0));
    // The button is marked as disabled through ARIA while a page loads, which leaves it able to
    // hold the focus.
    QTRY_COMPARE(focused(), QStringLiteral("load-next"));

    // End on the list while the strip shows: the last row stands above the strip, not under it.
    RunPageScript(*m_view.page(), QStringLiteral("currentRow().focus(); document.activeElement.dispatchEvent("
                                                 "new KeyboardEvent('keydown', {key: 'End', bubbles: true}))"));
    // Compares the last row's bottom with the strip's top, since the strip is laid over the foot
    // of the view and could cover a row that counts as scrolled into sight.
    QTRY_VERIFY(RunPageScript(*m_view.page(),
                              QStringLiteral("currentRow() !== null && currentRow().getBoundingClientRect().bottom <= "
                                             "document.getElementById('paging').getBoundingClientRect().top"))
                    .toBool());

    // The strip's 取消 pressed: the focus goes to 载入下一页, and the note under the count line moves nothing.
    RunPageScript(*m_view.page(), QStringLiteral("window.scrollTo(0, 300); document.getElementById('paging-cancel')"
                                                 ".focus(); window.listTopBefore = document.getElementById('shops')"
                                                 ".getBoundingClientRect().top"));
    // After cancelling, the strip and its button go, and the focus would go with them. The note
    // that appears at the same time makes the head taller, which must not move the list.
    QJsonObject cancelled = run::PagesStatus(QStringLiteral("stopped"), 2, 5, 40, 200, 200, 0);
    cancelled.insert(QStringLiteral("reason"), QStringLiteral("cancelled"));
    bridge::CallWriteStatus(*m_view.page(), cancelled);
    QTRY_COMPARE(focused(), QStringLiteral("load-next"));
    // Compared with the position stored in the page just before; less than one pixel is put down
    // to rounding.
    QCOMPARE(RunPageScript(*m_view.page(), QStringLiteral("Math.abs(document.getElementById('shops')"
                                                          ".getBoundingClientRect().top - window.listTopBefore) < 1"))
                 .toBool(),
             true);

    // Every page in: 载入下一页 goes, and the focus goes to the list.
    QJsonObject complete = run::PagesStatus(QStringLiteral("stopped"), 5, 5, 40, 40, 40, 0);
    complete.insert(QStringLiteral("reason"), QStringLiteral("complete"));
    bridge::CallWriteStatus(*m_view.page(), complete);
    QTRY_VERIFY(focused().contains(QLatin1String("shop")));
}

// The selected shops (by their place in the answer) and what the count line says of them; "a-b" for a run.
const QString SelectionState = QStringLiteral(R"((() => {
    const picked = view.shops.filter(shop => view.selected.has(shop.index)).map(shop => shop.index);
    const runs = [];
    for (const index of picked) {
        const last = runs[runs.length - 1];
        if (last && last[1] === index - 1)
            last[1] = index;
        else
            runs.push([index, index]);
    }
    const marked = [...document.querySelectorAll('#shops > li[aria-selected="true"]')].length;
    return runs.map(([a, b]) => a === b ? `${a}` : `${a}-${b}`).join() + '|' +
           document.getElementById('selection').textContent + '|' + marked;
})())");

// The expected text has the three parts of SelectionState: the selected places, what the count
// line says, and how many selected rows are drawn. The last part is empty where the view cannot
// show the whole selection.
void TestResultsPage::takesRowsTogetherByKeys_data()
{
    using Keys = QList<QKeyCombination>;
    // The type must be the very one that takesRowsTogetherByKeys fetches, a list of
    // QKeyCombination; the alias just shortens it.
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<QString>("selection"); // as SelectionState says it; %1 is a page of rows less one
    const auto shift = [](Qt::Key key) { return QKeyCombination(Qt::ShiftModifier, key); };
    const auto ctrl = [](Qt::Key key) { return QKeyCombination(Qt::ControlModifier, key); };
    const QKeyCombination down(Qt::Key_Down), escape(Qt::Key_Escape);
    // Giving a row the focus does not select it.
    QTest::newRow("none at first") << Keys{} << QStringLiteral("||0");
    // A single selected row is what every move leaves behind, so the count line says nothing about
    // it; the words start with two rows.
    QTest::newRow("a move takes the row alone") << Keys{down, down} << QStringLiteral("2||1");
    QTest::newRow("Shift+Down twice") << Keys{shift(Qt::Key_Down), shift(Qt::Key_Down)}
                                      << QStringLiteral("0-2|已选 3 家|3");
    // The anchor is row 2. Shift+Down makes it 2-3, the first Shift+Up gives 2 alone, the next 1-2
    // and the last 0-2: the range turns over its anchor and does not just grow.
    QTest::newRow("Shift+Up back past the anchor")
        << Keys{down, down, shift(Qt::Key_Down), shift(Qt::Key_Up), shift(Qt::Key_Up), shift(Qt::Key_Up)}
        << QStringLiteral("0-2|已选 3 家|3");
    // After the range 0-1 the current row is 1, so a plain Down selects row 2 alone.
    QTest::newRow("a plain move after a range") << Keys{shift(Qt::Key_Down), down} << QStringLiteral("2||1");
    QTest::newRow("Shift+End, past the rows drawn")
        << Keys{shift(Qt::Key_End)} << QStringLiteral("0-999|已选 1000 家|");
    QTest::newRow("Shift+Home from below")
        << Keys{down, down, shift(Qt::Key_Home)} << QStringLiteral("0-2|已选 3 家|3");
    // With 8 rows per page the range runs from row 0 to row 8, which makes 9 shops: %1 becomes 8
    // and %2 becomes 9 in both places where it stands.
    QTest::newRow("Shift+Page Down") << Keys{shift(Qt::Key_PageDown)} << QStringLiteral("0-%1|已选 %2 家|%2");
    // Ctrl+Space takes row 0, two Ctrl+Downs move to row 2 without selecting, Ctrl+Space takes it,
    // and on row 3 the last two presses take it and give it back. Left are 0 and 2.
    QTest::newRow("Ctrl moves leave it, Ctrl+Space takes and gives back")
        << Keys{ctrl(Qt::Key_Space), ctrl(Qt::Key_Down),  ctrl(Qt::Key_Down), ctrl(Qt::Key_Space),
                ctrl(Qt::Key_Down),  ctrl(Qt::Key_Space), ctrl(Qt::Key_Space)}
        << QStringLiteral("0,2|已选 2 家|2");
    QTest::newRow("Ctrl+A") << Keys{ctrl(Qt::Key_A)} << QStringLiteral("0-999|已选 1000 家|");
    QTest::newRow("Escape clears it") << Keys{ctrl(Qt::Key_A), escape} << QStringLiteral("||0");
}

// The list is one Tab stop; its keys take rows together as a desktop's lists do.
void TestResultsPage::takesRowsTogetherByKeys()
{
    QFETCH(QList<QKeyCombination>, keys);
    QFETCH(QString, selection);
    show(manyShops(1000));
    m_view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m_view));
    // Focuses the first row directly; the way in by Tab is checked in movesThroughTheListWithKeys.
    RunPageScript(*m_view.page(), QStringLiteral("document.querySelector('#shops > li').focus()"));
    for (const QKeyCombination key : keys)
        QTest::keyClick(m_view.focusProxy(), key.key(), key.keyboardModifiers());
    // The rows per page depend on the view, so the numbers are filled in here: arg() replaces the
    // lowest placeholder first, so page goes to %1 and page + 1 to %2.
    if (selection.contains(u'%')) {
        const int page = RunPageScript(*m_view.page(), QStringLiteral("rowsPerPage()")).toInt();
        selection = selection.arg(page).arg(page + 1);
    }
    // Every row drawn says whether it is selected; only the count of those drawn varies with the view.
    QTRY_COMPARE(RunPageScript(*m_view.page(), SelectionState).toString().section(u'|', 0, 1),
                 selection.section(u'|', 0, 1));
    // The number of drawn rows is compared where the table gives one. Where it does not,
    // everything is selected, so no drawn row may say that it is not.
    if (!selection.section(u'|', 2).isEmpty())
        QCOMPARE(RunPageScript(*m_view.page(), SelectionState).toString().section(u'|', 2), selection.section(u'|', 2));
    else
        QCOMPARE(RunPageScript(*m_view.page(), QStringLiteral("document.querySelectorAll("
                                                              "'#shops > li[aria-selected=\"false\"]').length"))
                     .toInt(),
                 0);
    QCOMPARE(RunPageScript(*m_view.page(), QStringLiteral("document.getElementById('shops')"
                                                          ".getAttribute('aria-multiselectable')"))
                 .toString(),
             QStringLiteral("true"));
}

// Clicks with Shift and Ctrl take rows together; Ctrl+C, the row menu and the tools' button copy their links.
void TestResultsPage::takesRowsTogetherByClicks()
{
    m_view.page()->settings()->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
    show(manyShops(10));
    m_view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m_view));
    // Finds the row by its position and clicks 80 pixels from its right edge. The row has to be
    // drawn; for one that is not, the script gives no point and the click would land at 0, 0.
    const auto click = [&](int position, Qt::KeyboardModifiers modifiers) {
        // Right of the title, where a click is the row's and no link's.
        const QVariantList xy =
            RunPageScript(*m_view.page(), QStringLiteral("(() => { const box = document.querySelector("
                                                         "'#shops > li[data-position=\"%1\"]')"
                                                         ".getBoundingClientRect();"
                                                         "return [Math.round(box.right - 80), "
                                                         "Math.round(box.top + 11)]; })()")
                                              .arg(position))
                .toList();
        const QPoint at(xy.value(0).toInt(), xy.value(1).toInt());
        QTest::mouseClick(m_view.focusProxy(), Qt::LeftButton, modifiers, at);
    };
    click(1, Qt::NoModifier);
    QTRY_COMPARE(RunPageScript(*m_view.page(), SelectionState).toString(), QStringLiteral("1||1"));
    click(4, Qt::ShiftModifier);
    // The plain click on row 1 set the anchor, so Shift+click on row 4 takes 1 to 4.
    QTRY_COMPARE(RunPageScript(*m_view.page(), SelectionState).toString(), QStringLiteral("1-4|已选 4 家|4"));
    click(2, Qt::ControlModifier);
    // Ctrl+click on a selected row takes it out, which splits the range in two; the row still
    // becomes the current one, as the next line checks.
    QTRY_COMPARE(RunPageScript(*m_view.page(), SelectionState).toString(), QStringLiteral("1,3-4|已选 3 家|3"));
    QCOMPARE(RunPageScript(*m_view.page(), FocusPlace).toString(), QStringLiteral("row 2 of 10 at 3"));
    // Shift+click in a web page normally marks the text between the two points, and the list must
    // prevent that.
    QCOMPARE(RunPageScript(*m_view.page(), QStringLiteral("window.getSelection().toString()")).toString(), QString());

    // Emptied so that the text found afterwards must come from this key; the same is done before
    // the button, which has to give the very same text.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(m_view.focusProxy(), Qt::Key_C, Qt::ControlModifier);
    // The links stand one to a line in the list's order, without a line break after the last.
    const QString links = QStringLiteral("http://a.test/1\nhttp://a.test/3\nhttp://a.test/4");
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), links);
    QGuiApplication::clipboard()->clear();
    RunPageScript(*m_view.page(), QStringLiteral("document.getElementById('copy-selected').click()"));
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), links);

    // The menu of a selected row offers the selected rows' links; a row outside the selection is taken alone.
    RunPageScript(*m_view.page(), QStringLiteral("moveTo(3)"));
    // Row 3 belongs to the selection, and moveTo leaves the selection as it is.
    QTest::keyClick(m_view.focusProxy(), Qt::Key_Menu);
    const QString items =
        QStringLiteral("[...document.querySelectorAll('.rowmenu .menuitem')].map(item => item.textContent).join()");
    // The entries for the whole selection come in addition to those for the one row, and the
    // number in 打开选中的 3 家 is that of the selected rows.
    QTRY_COMPARE(
        RunPageScript(*m_view.page(), items).toString(),
        QStringLiteral("打开链接,复制选中链接,复制名称和链接,复制为表格,在浏览器中打开选中的 3 家,复制链接,复制店名,"
                       "★ 关注S,✓ 已处理D,✕ 不再显示X,添加备注…N"));
    QTest::keyClick(m_view.focusProxy(), Qt::Key_Escape);
    QTRY_COMPARE(RunPageScript(*m_view.page(), items).toString(), QString());
    // Escape has closed the menu and nothing else; the selection would need another one.
    QCOMPARE(RunPageScript(*m_view.page(), SelectionState).toString(), QStringLiteral("1,3-4|已选 3 家|3"));
    RunPageScript(*m_view.page(), QStringLiteral("document.getElementById('copy-names').click()"));
    QTRY_COMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("店1 http://a.test/1\n店3 http://a.test/3\n店4 http://a.test/4"));
    RunPageScript(*m_view.page(), QStringLiteral("moveTo(6)"));
    QTest::keyClick(m_view.focusProxy(), Qt::Key_Menu);
    // Row 6 was outside the selection, so opening its menu selects it alone, and the menu is back
    // to the entries for one row.
    QTRY_COMPARE(RunPageScript(*m_view.page(), items).toString(),
                 QStringLiteral("打开链接,复制链接,复制店名,★ 关注S,✓ 已处理D,✕ 不再显示X,添加备注…N"));
    QCOMPARE(RunPageScript(*m_view.page(), SelectionState).toString(), QStringLiteral("6||1"));
    QTest::keyClick(m_view.focusProxy(), Qt::Key_Escape);
    QTRY_COMPARE(RunPageScript(*m_view.page(), items).toString(), QString());

    // Escape on the list clears the selection first, then the filter.
    RunPageScript(*m_view.page(), QStringLiteral("{ const f = document.getElementById('filter'); f.value = '店';"
                                                 "f.dispatchEvent(new Event('input')); moveTo(6) }"));
    // The filter 店 matches every name, so row 6 is still shown and selected when Escape is
    // pressed.
    QTest::keyClick(m_view.focusProxy(), Qt::Key_Escape);
    QTRY_COMPARE(RunPageScript(*m_view.page(), SelectionState).toString(), QStringLiteral("||0"));
    QCOMPARE(RunPageScript(*m_view.page(), QStringLiteral("view.filter")).toString(), QStringLiteral("店"));
    QTest::keyClick(m_view.focusProxy(), Qt::Key_Escape);
    QTRY_COMPARE(RunPageScript(*m_view.page(), QStringLiteral("view.filter")).toString(), QString());
}

// Rows appended, a filter and another order keep the selection; rows the filter hides are neither copied nor
// exported, and the count line says so. A new search clears it.
void TestResultsPage::keepsTheSelectionAsTheListChanges()
{
    // Twelve rows, few enough that SelectionState can expect every selected one to be drawn.
    show(manyShops(12));
    // Turns any result into a string, numbers included, which is why the number of shops is
    // compared as "26" below.
    const auto run = [&](const QString& script) { return RunPageScript(*m_view.page(), script).toString(); };
    // Selects row 0 alone, which sets the anchor, and extends the range to row 11.
    run(QStringLiteral("moveTo(0); selectOnly(0); moveTo(11); selectRange(11)"));
    QCOMPARE(run(SelectionState), QStringLiteral("0-11|已选 12 家|12"));
    // "店1" matches 店1 and 店10, 店11.
    run(QStringLiteral("{ const f = document.getElementById('filter'); f.value = '店1';"
                       "f.dispatchEvent(new Event('input')); }"));
    // The selection keeps its twelve shops, and the count line adds how many of them can be seen,
    // as copying and exporting go by those three.
    QCOMPARE(run(SelectionState), QStringLiteral("0-11|已选 12 家（显示 3 家）|3"));
    QCOMPARE(run(QStringLiteral("selectedShown().map(shop => shop.address).join()")),
             QStringLiteral("http://a.test/1,http://a.test/10,http://a.test/11"));
    run(QStringLiteral("{ const s = document.getElementById('sort'); s.value = 'credit-down';"
                       "s.dispatchEvent(new Event('change')); }"));
    // The places in this text are those in the answer, so sorting the rows differently must not
    // change them.
    QCOMPARE(run(SelectionState), QStringLiteral("0-11|已选 12 家（显示 3 家）|3"));
    // The new names have 铺 in place of 店 and do not match the filter, so the number shown stays at
    // 3. None is dropped although their addresses repeat those listed: 12 and 14 make 26.
    QVERIFY(AppendBody(*m_view.page(), manyShops(14).replace("店", "铺")));
    QTRY_COMPARE(run(QStringLiteral("view.shops.length")), QStringLiteral("26"));
    QCOMPARE(run(SelectionState), QStringLiteral("0-11|已选 12 家（显示 3 家）|3"));
    // Export offers the selected rows shown, or every row shown.
    run(QStringLiteral("document.getElementById('export').click()"));
    // Both entries say 3, as each of the three rows the filter shows is selected.
    QTRY_COMPARE(run(QStringLiteral("[...document.querySelectorAll('.rowmenu .menuitem')]"
                                    ".map(item => item.textContent).join()")),
                 QStringLiteral("导出选中的 3 家,导出显示的全部 3 家"));
    run(QStringLiteral("closeMenu(false)"));
    // Three shops and the heading make four lines; trim() takes off the last line end, which would
    // otherwise count as a fifth.
    QCOMPARE(run(QStringLiteral("csvText(selectedShown()).trim().split('\\r\\n').length")), QStringLiteral("4"));

    show(manyShops(12));
    QCOMPARE(run(SelectionState), QStringLiteral("||0"));
}

// S, D and X set a mark on the current row or take it off; a shop never to be shown again leaves the list and the
// count line says so; N edits a note in place, which is shown as text, and one too long is refused with a sentence.
void TestResultsPage::marksShopsAndNotesThem()
{
    // The marks outlive a new list, so they are cleared on every way out, a failed check included.
    // Without this a shop hidden here would be missing from the lists of any test run after it.
    const auto cleanUp = qScopeGuard([this] { bridge::CallWriteStatus(*m_view.page(), run::MarksStatus({})); });
    show(manyShops(5));
    m_view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m_view));
    // Writes the list as one line: each name with its sign and with its note in brackets, then the
    // count line and what it says of hidden shops. The rows are put in order by data-position, so
    // the text does not depend on the order in which they were drawn.
    const QString rowState = QStringLiteral(R"((() => {
        const rows = [...document.querySelectorAll('#shops > li')].sort((a, b) => a.dataset.position - b.dataset.position);
        const hidden = document.getElementById('hidden-note');
        return rows.map(row => row.querySelector('.title').textContent + (row.querySelector('.mark')?.textContent ?? '') +
                               (row.querySelector('.shop-note') ? `(${row.querySelector('.shop-note').textContent})` : ''))
                   .join() + '|' + document.getElementById('summary').textContent +
               (hidden.hidden ? '' : `，${document.getElementById('hidden-text').textContent}`);
    })())");
    const auto state = [&] { return RunPageScript(*m_view.page(), rowState).toString(); };
    const auto focused = [&] {
        return RunPageScript(*m_view.page(), QStringLiteral("document.activeElement.className")).toString();
    };
    const auto press = [this](Qt::Key key) { QTest::keyClick(m_view.focusProxy(), key); };
    RunPageScript(*m_view.page(), QStringLiteral("moveTo(1)"));
    press(Qt::Key_S);
    QTRY_COMPARE(state(), QStringLiteral("店0,店1★,店2,店3,店4|共 5 家店铺"));
    QVERIFY(RunPageScript(*m_view.page(), QStringLiteral("currentRow().getAttribute('aria-label')"))
                .toString()
                .endsWith(QStringLiteral("，关注")));
    press(Qt::Key_D);
    // A shop has one mark at a time: 已处理 takes the place of the star and is not added to it.
    QTRY_COMPARE(state(), QStringLiteral("店0,店1✓,店2,店3,店4|共 5 家店铺"));
    press(Qt::Key_D);
    // The same key again takes the mark off.
    QTRY_COMPARE(state(), QStringLiteral("店0,店1,店2,店3,店4|共 5 家店铺"));
    press(Qt::Key_X);
    QTRY_COMPARE(state(), QStringLiteral("店0,店2,店3,店4|共 4 家店铺，另有 1 家已设为不再显示"));
    // Row 1 is now the next shop, 店2. The focus keeps its position when the row under it goes, so
    // a user can go on marking.
    QCOMPARE(RunPageScript(*m_view.page(), FocusPlace).toString(), QStringLiteral("row 1 of 4 at 2"));

    press(Qt::Key_N);
    // The editor must have the focus before the text is typed. Otherwise its letters would go to
    // the list, where x is a key that hides the shop.
    QTRY_COMPARE(focused(), QStringLiteral("note-editor"));
    QTest::keyClicks(m_view.focusProxy(), QStringLiteral("<b>x</b>"));
    press(Qt::Key_Return);
    // The note reads back with its tags, so it was put in as text. The summary still counts the
    // shop hidden before.
    QTRY_COMPARE(state(), QStringLiteral("店0,店2(<b>x</b>),店3,店4|共 4 家店铺，另有 1 家已设为不再显示"));
    QCOMPARE(RunPageScript(*m_view.page(), FocusPlace).toString(), QStringLiteral("row 1 of 4 at 2"));
    press(Qt::Key_N);
    QTRY_COMPARE(focused(), QStringLiteral("note-editor"));
    // One character over the limit of 500. The value is set by script, which spares typing it and
    // leaves the key below to be handled by the editor as usual.
    RunPageScript(*m_view.page(), QStringLiteral("document.activeElement.value = '长'.repeat(501)"));
    press(Qt::Key_Return);
    QTRY_VERIFY(RunPageScript(*m_view.page(), QStringLiteral("document.getElementById('message').textContent"))
                    .toString()
                    .startsWith(QStringLiteral("备注最多 500 字")));
    // The refused note stays open for correction, so nothing typed is lost.
    QCOMPARE(focused(), QStringLiteral("note-editor"));
    press(Qt::Key_Escape);
    QTRY_COMPARE(RunPageScript(*m_view.page(), FocusPlace).toString(), QStringLiteral("row 1 of 4 at 2"));
    // Escape leaves the editor without saving: the short note from before is still there.
    QCOMPARE(state(), QStringLiteral("店0,店2(<b>x</b>),店3,店4|共 4 家店铺，另有 1 家已设为不再显示"));

    // The marks the window keeps are shown in every list, and the hidden shops come back on request.
    const auto marked = [](const char* shop, const char* mark) {
        return QJsonObject{{QStringLiteral("shop"), QString::fromLatin1(shop)},
                           {QStringLiteral("mark"), QString::fromLatin1(mark)},
                           {QStringLiteral("when"), 1}};
    };
    // The marks are sent before the list is shown, so this checks that they are applied to an
    // answer that comes after them.
    bridge::CallWriteStatus(*m_view.page(),
                            QJsonObject{{QStringLiteral("kind"), QStringLiteral("marks")},
                                        {QStringLiteral("marks"), QJsonArray{marked("http://a.test/1", "hidden"),
                                                                             marked("http://a.test/4", "following")}}});
    show(manyShops(5));
    // The status replaces the marks as a whole: 店2 has lost the note written above, as it is not
    // among those sent.
    QTRY_COMPARE(state(), QStringLiteral("店0,店2,店3,店4★|共 4 家店铺，另有 1 家已设为不再显示"));
    RunPageScript(*m_view.page(), QStringLiteral("document.getElementById('hidden-toggle').click()"));
    // The hidden shop comes back in its old place with a sign of its own, and the wording changes
    // from 另有, besides these, to 含, among these, as the count now includes it.
    QTRY_COMPARE(state(), QStringLiteral("店0,店1✕,店2,店3,店4★|共 5 家店铺，含 1 家已设为不再显示"));
    // While a shop is marked as followed, a toggle for those comes after the others, and it gives
    // their number.
    QCOMPARE(RunPageScript(*m_view.page(), QStringLiteral("[...document.querySelectorAll('#kinds .toggle')]"
                                                          ".at(-1).getAttribute('aria-label')"))
                 .toString(),
             QStringLiteral("只看关注：1 家"));
}

// The generated moc file is included at the very end, because the class with Q_OBJECT is declared
// in this source file and its meta-object code has to see that declaration.
QUENDRIX_WINDOW_TEST_MAIN(TestResultsPage)

#include "tst_resultspage.moc"
