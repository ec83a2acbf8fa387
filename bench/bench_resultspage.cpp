// How long the results page takes to show 100, 1,000, 100,000 and 400,000 shops (the last near the 64 MiB that an
// answer may hold): writebody and the layout it causes; 40,000 shops with 10,000 of them marked against none; 40,000
// shops carrying the service's figures against the same without (writebody, then ordering and filtering them); to
// filter and sort 1,000 of them; to move the focus from row to row with the keyboard in a list of 100,000; to append a
// page of 40 shops to a list of 3,960, and move by key right after it; and to select 40,000 rows with Ctrl+A and copy
// their links with Ctrl+C (inside the page, and until the desktop's clipboard has them). Measured inside the page.
// Needs a display (a virtual one will do: xvfb-run).
#include "bridge/ResultsPage.h"
#include "window/Application.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

constexpr int Rounds = 3;

// `count` shops from shop `from` on, of `total` found (count itself when not given); with the seller and the
// figures, as the service writes them, where asked.
QString shopsJson(int count, int from = 0, int total = 0, bool figures = false)
{
    QJsonArray shops;
    for (int i = from; i < from + count; ++i) {
        QJsonObject shop{
            {QStringLiteral("shop_title"), QStringLiteral("江南数码旗舰店 %1").arg(i)},
            {QStringLiteral("click_url"),
             QStringLiteral("http://s.click.taobao.com/t?e=abc%1&pid=mm_27182818_0_0").arg(i)},
            {QStringLiteral("seller_credit"), QString::number(i % 20 + 1)},
            {QStringLiteral("shop_type"), i % 3 ? QStringLiteral("C") : QStringLiteral("B")},
        };
        if (figures) {
            shop.insert(QStringLiteral("seller_nick"), QStringLiteral("掌柜%1").arg(i));
            shop.insert(QStringLiteral("commission_rate"), QStringLiteral("%1.00").arg(i % 5000));
            shop.insert(QStringLiteral("total_auction"), QString::number(i * 37));
            shop.insert(QStringLiteral("auction_count"), QString::number(i % 900));
        }
        shops.append(shop);
    }
    const QJsonObject result{
        {QStringLiteral("taobaoke_shops_get_response"),
         QJsonObject{{QStringLiteral("taobaoke_shops"), QJsonObject{{QStringLiteral("taobaoke_shop"), shops}}},
                     {QStringLiteral("total_results"), total > 0 ? total : count}}}};
    return QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Compact));
}

double timeScript(QWebEnginePage& page, const QString& script);

double timeWritebody(QWebEnginePage& page, const QString& text)
{
    const QString script = QStringLiteral("(function (args) { const start = performance.now(); writebody(args[0]);"
                                          " void document.body.offsetHeight; return performance.now() - start; })(") +
                           QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)) + u')';
    return timeScript(page, script);
}

// Typing part of a name into the filter box, then sorting by credit, with the layout each causes.
double timeFilterAndSort(QWebEnginePage& page)
{
    return timeScript(page, QStringLiteral(R"((function () {
        const start = performance.now();
        const filter = document.getElementById('filter');
        filter.value = '旗舰 1';
        filter.dispatchEvent(new Event('input'));
        void document.body.offsetHeight;
        const sort = document.getElementById('sort');
        sort.value = sort.value === 'credit-down' ? 'credit-up' : 'credit-down';
        sort.dispatchEvent(new Event('change'));
        void document.body.offsetHeight;
        filter.value = '';
        filter.dispatchEvent(new Event('input'));
        void document.body.offsetHeight;
        return performance.now() - start; })())"));
}

// Keyboard moves from row to row, as the list handles an arrow key, each with the layout it causes: 200 down from
// the first row, then 200 up. The median move and the slowest, in ms.
std::pair<double, double> rowMoves(QWebEnginePage& page)
{
    const double median = timeScript(page, QStringLiteral(R"((function () {
        moveTo(0);
        const times = [];
        for (const key of [...Array(200).fill('ArrowDown'), ...Array(200).fill('ArrowUp')]) {
            const start = performance.now();
            document.activeElement.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
            void document.body.offsetHeight;
            times.push(performance.now() - start);
        }
        times.sort((a, b) => a - b);
        window.slowestMove = times[times.length - 1];
        return times[times.length / 2]; })())"));
    return {median, timeScript(page, QStringLiteral("window.slowestMove"))};
}

// The last page of a hundred arriving: appendbody with 40 shops after 3,960, with the layout it causes, then one
// key move in the list. Both in ms.
std::pair<double, double> appendLastPage(QWebEnginePage& page, const QString& list, const QString& lastPage)
{
    timeWritebody(page, list);
    timeScript(page, QStringLiteral("moveTo(10)"));
    const QString script = QStringLiteral("(function (args) { const start = performance.now(); appendbody(args[0]);"
                                          " void document.body.offsetHeight; return performance.now() - start; })(") +
                           QString::fromUtf8(QJsonDocument(QJsonArray{lastPage}).toJson(QJsonDocument::Compact)) + u')';
    const double append = timeScript(page, script);
    const double move = timeScript(page, QStringLiteral(R"((function () {
        const start = performance.now();
        document.activeElement.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowDown', bubbles: true }));
        void document.body.offsetHeight;
        return performance.now() - start; })())"));
    return {append, move};
}

// A key with Ctrl on the list's current row, as the list handles it, with the layout it causes; in ms.
double ctrlKey(QWebEnginePage& page, char key)
{
    return timeScript(page, QStringLiteral(R"((function () {
        const start = performance.now();
        currentRow().dispatchEvent(new KeyboardEvent('keydown', { key: '%1', ctrlKey: true, bubbles: true }));
        void document.body.offsetHeight;
        return performance.now() - start; })())")
                                .arg(QLatin1Char(key)));
}

struct TakenTogether
{
    double selectAll = 0; // Ctrl+A
    double copy = 0;      // Ctrl+C, inside the page
    double clipboard = 0; // Ctrl+C until the clipboard has the links
};

// Ctrl+A, then Ctrl+C, on a list of `list`'s shops, from a selection of one row.
TakenTogether takeAll(QWebEnginePage& page)
{
    timeScript(page, QStringLiteral("moveTo(10); selectOnly(10); 0"));
    QGuiApplication::clipboard()->clear();
    TakenTogether taken;
    taken.selectAll = ctrlKey(page, 'a');
    QEventLoop copied;
    const auto connection =
        QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, &copied, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    taken.copy = ctrlKey(page, 'c');
    // A clipboard that never takes the links (the page not focused) ends the wait after 5 s, and says so.
    QTimer::singleShot(5000, &copied, &QEventLoop::quit);
    if (QGuiApplication::clipboard()->text().isEmpty())
        copied.exec();
    taken.clipboard = QGuiApplication::clipboard()->text().isEmpty() ? -1 : clock.nsecsElapsed() / 1e6;
    QObject::disconnect(connection);
    return taken;
}

// The window's marks for the first `count` shops of shopsJson's: a third followed, a third dealt with (each fourth
// with a note), a third never to be shown again; none for 0.
void tellMarks(QWebEnginePage& page, int count)
{
    timeScript(page, QStringLiteral(R"((function (count) {
        const kinds = ['following', 'done', 'hidden'];
        writestatus({ kind: 'marks', marks: Array.from({ length: count }, (_, i) => ({
            shop: `http://s.click.taobao.com/t?e=abc${i}&pid=mm_27182818_0_0`, mark: kinds[i % 3],
            note: i % 4 ? '' : `已联系 ${i}`, when: i })) });
        return 0; })(%1))")
                         .arg(count));
}

// Ordering the list shown by `order`, then typing part of a name into the filter and clearing it, with the layout
// each causes; in ms.
double timeOrderAndFilter(QWebEnginePage& page, const QString& order)
{
    return timeScript(page, QStringLiteral(R"((function (order) {
        const start = performance.now();
        const sort = document.getElementById('sort');
        sort.value = order;
        sort.dispatchEvent(new Event('change'));
        void document.body.offsetHeight;
        const filter = document.getElementById('filter');
        filter.value = '旗舰 1';
        filter.dispatchEvent(new Event('input'));
        void document.body.offsetHeight;
        filter.value = '';
        filter.dispatchEvent(new Event('input'));
        void document.body.offsetHeight;
        return performance.now() - start; })('%1'))")
                                .arg(order));
}

struct FigureTimes
{
    double writebody = 0;
    double ordered = 0;
};

// 40,000 shops with or without figures: writebody, then an order (by commission where there are figures, else by
// credit) and the filter; medians in ms.
FigureTimes figureTimes(QWebEnginePage& page, bool figures)
{
    const QString text = shopsJson(40000, 0, 0, figures);
    std::vector<double> writes, orders;
    for (int round = 0; round < Rounds * 3; ++round) {
        writes.push_back(timeWritebody(page, text));
        orders.push_back(
            timeOrderAndFilter(page, figures ? QStringLiteral("commission-down") : QStringLiteral("credit-down")));
    }
    std::sort(writes.begin(), writes.end());
    std::sort(orders.begin(), orders.end());
    return {writes[writes.size() / 2], orders[orders.size() / 2]};
}

// writebody of 40,000 shops with no marks and with 10,000, in turns; the two medians in ms.
std::pair<double, double> writebodyWithMarks(QWebEnginePage& page)
{
    const QString text = shopsJson(40000);
    std::vector<double> without;
    std::vector<double> with;
    for (int round = 0; round < Rounds * 3; ++round) {
        tellMarks(page, 0);
        without.push_back(timeWritebody(page, text));
        tellMarks(page, 10000);
        with.push_back(timeWritebody(page, text));
    }
    tellMarks(page, 0);
    std::sort(without.begin(), without.end());
    std::sort(with.begin(), with.end());
    return {without[without.size() / 2], with[with.size() / 2]};
}

double timeScript(QWebEnginePage& page, const QString& script)
{
    QEventLoop loop;
    double ms = -1;
    page.runJavaScript(script, 0, [&](const QVariant& value) {
        ms = value.toDouble();
        loop.quit();
    });
    loop.exec();
    return ms;
}

} // namespace

int main(int argc, char* argv[])
{
    window::Application::prepare();
    window::Application app(argc, argv);
    QWebEngineView view;
    view.resize(462, 332);
    view.show();
    QEventLoop loaded;
    QObject::connect(&view, &QWebEngineView::loadFinished, &loaded, &QEventLoop::quit);
    view.setUrl(bridge::ResultsPageAddress);
    loaded.exec();

    for (const int count : {100, 1000, 100000, 400000}) {
        const QString text = shopsJson(count);
        std::vector<double> times;
        for (int round = 0; round < Rounds; ++round)
            times.push_back(timeWritebody(*view.page(), text));
        std::sort(times.begin(), times.end());
        std::printf("writebody with %6d shops (%8.1f KiB): median %7.1f ms, best %7.1f ms\n", count,
                    text.toUtf8().size() / 1024.0, times[times.size() / 2], times.front());
        if (count == 1000) {
            std::vector<double> filtering;
            for (int round = 0; round < Rounds; ++round)
                filtering.push_back(timeFilterAndSort(*view.page()));
            std::sort(filtering.begin(), filtering.end());
            std::printf("filter, sort and clear 1,000 shops: median %6.1f ms, best %6.1f ms (under 30 ms wanted)\n",
                        filtering[filtering.size() / 2], filtering.front());
        }
        if (count == 100000) {
            for (int round = 0; round < Rounds; ++round) {
                const auto [median, slowest] = rowMoves(*view.page());
                std::printf("row to row by key among 100,000 shops: median %5.2f ms, slowest of 400 %5.2f ms "
                            "(each under 16 ms wanted)\n",
                            median, slowest);
            }
        }
    }
    const auto [unmarked, marked] = writebodyWithMarks(*view.page());
    std::printf("writebody with 40,000 shops: median %6.1f ms without marks, %6.1f ms with 10,000 marked "
                "(%.2fx; within 1.2x wanted)\n",
                unmarked, marked, marked / unmarked);
    const FigureTimes plain = figureTimes(*view.page(), false);
    const FigureTimes withFigures = figureTimes(*view.page(), true);
    std::printf("40,000 shops with figures: writebody median %6.1f ms (%.2fx of %.1f ms without); ordered by "
                "commission and filtered %6.1f ms (%.2fx of %.1f ms by credit without; each within 1.2x wanted)\n",
                withFigures.writebody, withFigures.writebody / plain.writebody, plain.writebody, withFigures.ordered,
                withFigures.ordered / plain.ordered, plain.ordered);
    const QString list = shopsJson(3960, 0, 4000);
    const QString lastPage = shopsJson(40, 3960, 4000);
    std::vector<double> appends;
    std::vector<double> moves;
    for (int round = 0; round < Rounds * 3; ++round) {
        const auto [append, move] = appendLastPage(*view.page(), list, lastPage);
        appends.push_back(append);
        moves.push_back(move);
    }
    std::sort(appends.begin(), appends.end());
    std::sort(moves.begin(), moves.end());
    std::printf("appendbody with 40 shops after 3,960: median %5.2f ms, slowest %5.2f ms (one frame, 16 ms, wanted); "
                "a key move after it: median %5.2f ms\n",
                appends[appends.size() / 2], appends.back(), moves[moves.size() / 2]);

    view.page()->settings()->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
    view.activateWindow();
    timeWritebody(*view.page(), shopsJson(40000));
    std::vector<TakenTogether> takes;
    for (int round = 0; round < Rounds * 3; ++round)
        takes.push_back(takeAll(*view.page()));
    const auto median = [&](double TakenTogether::*field) {
        std::vector<double> times;
        for (const TakenTogether& taken : takes)
            times.push_back(taken.*field);
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    };
    std::printf("40,000 shops: Ctrl+A median %5.2f ms; Ctrl+C median %5.2f ms in the page, %5.2f ms to the clipboard "
                "(each under 100 ms wanted)\n",
                median(&TakenTogether::selectAll), median(&TakenTogether::copy), median(&TakenTogether::clipboard));
    return 0;
}
