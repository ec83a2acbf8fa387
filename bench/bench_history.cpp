// How long the history takes, on its own thread, with the window's figures: keeping a search of 4,000 shops (read
// from its answer, compared with the last one, stored), opening one (loaded, and written as an answer for the page),
// the comparison alone, storing 4,000 shops that carry the service's figures against the same without, and how large
// the database of 200 such searches grows: searches repeated (their shops mostly the same, a tenth new each time) and
// searches of shops all different (where the bound lets the oldest go).
#include "history/AnswerShops.h"
#include "history/SearchHistory.h"
#include "history/ShopChanges.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int Shops = 4000;

// 4,000 shops as the service lists them, the first `from` on; a tenth of them (by `churn`) renamed, and so new;
// with the seller and the figures where asked.
QList<history::KeptShop> shops(int from, int churn = -1, bool figures = false)
{
    QList<history::KeptShop> made;
    made.reserve(Shops);
    for (int i = from; i < from + Shops; ++i) {
        const QString id = i % 10 == churn ? QStringLiteral("%1n%2").arg(i).arg(from) : QString::number(i);
        made.append({QStringLiteral("江南数码旗舰店 %1").arg(id),
                     QStringLiteral("http://s.click.taobao.com/t?e=abc%1&pid=mm_27182818_0_0").arg(id), i % 20 + 1,
                     i % 3 ? QStringLiteral("C") : QStringLiteral("B")});
        if (figures) {
            made.last().nick = QStringLiteral("掌柜%1").arg(i);
            made.last().commission = i % 5000;
            made.last().promotions = i * 37;
            made.last().items = i % 900;
        }
    }
    return made;
}

const history::SearchInputs Inputs{QStringLiteral("江南"), 4, 19, false, QStringLiteral("127.0.0.1:8080")};

double ms(const QElapsedTimer& clock)
{
    return clock.nsecsElapsed() / 1e6;
}

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Fills a history with 200 searches and says how large it is and how many it kept.
void fill(const QString& what, const std::function<QList<history::KeptShop>(int)>& shopsOf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    QElapsedTimer clock;
    qsizetype searches = 0;
    {
        history::SearchHistory kept(path);
        clock.start();
        for (int search = 0; search < 200; ++search)
            kept.keep({Inputs, QDateTime::currentDateTime(), Shops, 100, shopsOf(search)});
        searches = kept.recent().size();
    }
    const double took = ms(clock);
    // Measured once closed: the journal is then written into the database and gone.
    std::printf("200 searches of 4,000 shops, %s: the database %.1f MiB (64 MiB wanted), %lld kept, %.0f ms in all\n",
                qPrintable(what), QFileInfo(path).size() / 1048576.0, static_cast<long long>(searches), took);
}

// Storing a search of 4,000 shops, each new round the same shops again (as a repeated search keeps them): the
// median wall and processor times in ms.
std::pair<double, double> storeTimes(bool figures)
{
    QTemporaryDir dir;
    history::SearchHistory kept(dir.filePath(QStringLiteral("history.sqlite")));
    std::vector<double> wall, processor;
    for (int round = 0; round < 15; ++round) {
        const QList<history::KeptShop> listed = shops(0, round % 10, figures);
        QElapsedTimer clock;
        clock.start();
        const std::clock_t started = std::clock();
        kept.keep({Inputs, QDateTime::currentDateTime(), Shops, 100, listed});
        processor.push_back(double(std::clock() - started) * 1000.0 / CLOCKS_PER_SEC);
        wall.push_back(ms(clock));
    }
    return {median(wall), median(processor)};
}

} // namespace

int main()
{
    QTemporaryDir dir;
    history::SearchHistory kept(dir.filePath(QStringLiteral("history.sqlite")));
    const QByteArray answer = history::AnswerText(shops(0), Shops);
    kept.keep({Inputs, QDateTime::currentDateTime(), Shops, 100, shops(0)});

    std::vector<double> keeping, storing, comparing, opening;
    for (int round = 0; round < 9; ++round) {
        QElapsedTimer clock;
        clock.start();
        const auto read = history::ReadAnswerShops(answer);
        const auto before = kept.load(kept.lastMatching(Inputs)->id);
        const history::ShopChanges changes = history::CompareShops(before->shops, read->shops);
        QElapsedTimer store;
        store.start();
        kept.keep({Inputs, QDateTime::currentDateTime(), read->total, 100, read->shops});
        storing.push_back(ms(store));
        keeping.push_back(ms(clock));

        clock.restart();
        const history::ShopChanges again = history::CompareShops(before->shops, shops(0, round));
        comparing.push_back(ms(clock));
        Q_UNUSED(changes);
        Q_UNUSED(again);

        clock.restart();
        const auto opened = kept.load(kept.recent().last().id);
        const QByteArray text = history::AnswerText(opened->shops, opened->total);
        opening.push_back(ms(clock));
    }
    std::printf("keeping a search of 4,000 shops (read, the last one loaded, compared, stored): median %.1f ms "
                "(50 ms wanted)\n",
                median(keeping));
    std::printf("of which storing: median %.1f ms\n", median(storing));
    std::printf("comparing 4,000 shops with the last 4,000: median %.2f ms (20 ms wanted)\n", median(comparing));
    std::printf("opening a kept search of 4,000 shops (loaded, written as an answer): median %.1f ms (the page's "
                "drawing after it: bench_resultspage)\n",
                median(opening));

    const auto [plainWall, plainProcessor] = storeTimes(false);
    const auto [figuresWall, figuresProcessor] = storeTimes(true);
    std::printf("storing 4,000 shops: median %.1f ms (%.1f ms processor) without figures, %.1f ms (%.1f ms "
                "processor) with them: %.2fx (%.2fx processor; within 1.2x wanted)\n",
                plainWall, plainProcessor, figuresWall, figuresProcessor, figuresWall / plainWall,
                figuresProcessor / plainProcessor);
    fill(QStringLiteral("repeated, a tenth new each time"), [](int search) { return shops(0, search % 10); });
    fill(QStringLiteral("all different"), [](int search) { return shops(search * Shops); });
    return 0;
}
