// The window's peak memory for the largest answer the client takes (64 MiB) of the worst kind for the page call:
// control characters, which JSON writes as six bytes each. The answer goes the way a search's does: extracted,
// rewritten, handed to the results page's writebody. Prints this process's peak resident memory (the window's
// share; 1.5 GB at most wanted) and the page process's, and how long the call took. Then the time to show a list of
// 300,000 shops with Chinese names (some 35 MB of text), from the call to the page's answer. Linux (/proc); needs a
// display (a virtual one will do: xvfb-run).
#include "bridge/PageCall.h"
#include "bridge/ResultsPage.h"
#include "http/HttpClient.h"
#include "payload/ExtractPayload.h"
#include "search/PublisherIds.h"
#include "window/Application.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QWebEngineView>

#include <cstdio>

namespace {

// The peak resident memory of a process, in MiB.
double peakMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression peak(QStringLiteral(R"(VmHWM:\s+(\d+) kB)"));
    return peak.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong() / 1024.0;
}

// An answer of the client's largest size whose result text is nothing but control characters.
QByteArray hostileAnswer()
{
    QByteArray answer(http::HttpClient::DefaultBodyLimit, '\0');
    for (qsizetype i = 0; i < answer.size(); ++i)
        answer[i] = char(1 + i % 31);
    answer.replace(0, 3, "^|^");
    answer.replace(answer.size() - 3, 3, "^|^");
    return answer;
}

// 300,000 shops as the tool lists them, after extraction.
QByteArray chineseList()
{
    QByteArray shops;
    for (int i = 0; i < 300000; ++i)
        shops += R"({"shop_title":"江南鞋包旗舰店)" + QByteArray::number(i) + R"(","click_url":"http://a.test/)" +
                 QByteArray::number(i) + R"(","seller_credit":")" + QByteArray::number(i % 20 + 1) +
                 R"(","shop_type":"B"},)";
    shops.chop(1);
    return R"({"taobaoke_shops_get_response":{"taobaoke_shops":{"taobaoke_shop":[)" + shops +
           R"(]},"total_results":300000}})";
}

// How long the page takes from the call to its answer, and whether it took the text.
std::pair<qint64, bool> timeCall(QWebEnginePage& page, const QByteArray& text)
{
    QElapsedTimer clock;
    clock.start();
    bool answered = false;
    QEventLoop called;
    bridge::CallWriteBody(page, text, [&](bool ok) {
        answered = ok;
        called.quit();
    });
    called.exec();
    return {clock.elapsed(), answered};
}

} // namespace

int main(int argc, char* argv[])
{
    window::Application::prepare();
    window::Application app(argc, argv);
    QWebEngineView view;
    auto* page = new bridge::ResultsPage(bridge::ResultsPageAddress, &view);
    view.setPage(page);
    view.resize(462, 332);
    view.show();
    QEventLoop loaded;
    QObject::connect(page, &QWebEnginePage::loadFinished, &loaded, &QEventLoop::quit);
    view.setUrl(bridge::ResultsPageAddress);
    loaded.exec();

    const double before = peakMiB(QCoreApplication::applicationPid());
    QElapsedTimer clock;
    clock.start();
    QByteArray text = payload::ExtractPayload(hostileAnswer());
    search::RewritePublisherId(text.data(), 0, text.size());
    const auto [took, answered] = timeCall(*page, text);
    std::printf("result text of %.1f MiB of control characters, handed to writebody in %lld ms (%s)\n",
                text.size() / 1048576.0, clock.elapsed(), answered ? "taken" : "NOT TAKEN");
    std::printf("peak memory: window %.0f MiB (%.0f MiB before the answer; 1,536 MiB at most wanted), "
                "page process %.0f MiB\n",
                peakMiB(QCoreApplication::applicationPid()), before, peakMiB(page->renderProcessPid()));

    const QByteArray list = chineseList();
    const auto [shown, listed] = timeCall(*page, list);
    std::printf("300,000 shops (%.1f MiB of text) shown in %lld ms (%s)\n", list.size() / 1048576.0, shown,
                listed ? "taken" : "NOT TAKEN");
    return answered && listed ? 0 : 1;
}
