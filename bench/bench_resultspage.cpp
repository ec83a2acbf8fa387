// How long the results page takes to show 100 and 1,000 shops: writebody and the layout it causes, measured
// inside the page. Needs a display (a virtual one will do: xvfb-run).
#include "bridge/ResultsPage.h"
#include "window/Application.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Rounds = 7;

QString shopsJson(int count)
{
    QJsonArray shops;
    for (int i = 0; i < count; ++i) {
        shops.append(QJsonObject{
            {QStringLiteral("shop_title"), QStringLiteral("江南数码旗舰店 %1").arg(i)},
            {QStringLiteral("click_url"),
             QStringLiteral("http://s.click.taobao.com/t?e=abc%1&pid=mm_27182818_0_0").arg(i)},
            {QStringLiteral("seller_credit"), QString::number(i % 20 + 1)},
            {QStringLiteral("shop_type"), i % 3 ? QStringLiteral("C") : QStringLiteral("B")},
        });
    }
    const QJsonObject result{
        {QStringLiteral("taobaoke_shops_get_response"),
         QJsonObject{{QStringLiteral("taobaoke_shops"), QJsonObject{{QStringLiteral("taobaoke_shop"), shops}}},
                     {QStringLiteral("total_results"), count}}}};
    return QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Compact));
}

double timeWritebody(QWebEnginePage& page, const QString& text)
{
    const QString script = QStringLiteral("(function (args) { const start = performance.now(); writebody(args[0]);"
                                          " void document.body.offsetHeight; return performance.now() - start; })(") +
                           QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)) + u')';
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

    for (const int count : {100, 1000}) {
        const QString text = shopsJson(count);
        std::vector<double> times;
        for (int round = 0; round < Rounds; ++round)
            times.push_back(timeWritebody(*view.page(), text));
        std::sort(times.begin(), times.end());
        std::printf("writebody with %4d shops (%6.1f KiB): median %6.1f ms, best %6.1f ms\n", count,
                    text.toUtf8().size() / 1024.0, times[times.size() / 2], times.front());
    }
    return 0;
}
