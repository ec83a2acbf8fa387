// Throughput of ExtractPayload on a 32 MiB answer of the tool's kind, next to memcpy of the same bytes.
#include "search/ExtractPayload.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr qsizetype AnswerSize = 32 * 1024 * 1024;
constexpr int Rounds = 7;

// Shop records as the tool writes them: entities for quotes, Chinese titles, ASCII addresses.
QByteArray makeAnswer()
{
    const QByteArray shop =
        "{&quot;click_url&quot;:&quot;http://s.click.taobao.com/t?e=dqUIh9jxwukwF1VCiZCtgUee4hw"
        "&amp;pid=mm_31415926_0_0&quot;,&quot;seller_credit&quot;:&quot;17&quot;,"
        "&quot;shop_title&quot;:&quot;\xE6\xB1\x9F\xE5\x8D\x97\xE9\x9E\x8B\xE5\x8C\x85"
        "\xE5\xAE\x98\xE6\x96\xB9\xE5\xBA\x97 &lt;\xC2\xB7&gt;&quot;,&quot;shop_type&quot;:&quot;B&quot;},";
    QByteArray answer = "<html><body><textarea>^|^[";
    answer.reserve(AnswerSize + shop.size());
    while (answer.size() < AnswerSize - 64)
        answer += shop;
    answer += "]^|^</textarea></body></html>\n";
    return answer;
}

double medianSeconds(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main()
{
    const QByteArray answer = makeAnswer();
    QByteArray target(answer.size(), Qt::Uninitialized);
    std::vector<double> copyTimes, extractTimes;
    qsizetype payloadSize = 0;
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        std::memcpy(target.data(), answer.constData(), std::size_t(answer.size()));
        copyTimes.push_back(double(timer.nsecsElapsed()) / 1e9);

        QByteArray input = target; // a fresh buffer to decode in place
        input.detach();
        timer.restart();
        const QByteArray payload = search::ExtractPayload(std::move(input));
        extractTimes.push_back(double(timer.nsecsElapsed()) / 1e9);
        payloadSize = payload.size();
    }
    const double mib = double(answer.size()) / (1024 * 1024);
    const double copyRate = mib / medianSeconds(copyTimes);
    const double extractRate = mib / medianSeconds(extractTimes);
    std::printf("answer %.1f MiB, payload %.1f MiB, median of %d rounds\n", mib, double(payloadSize) / (1024 * 1024),
                Rounds);
    std::printf("memcpy          %8.0f MiB/s\n", copyRate);
    std::printf("ExtractPayload  %8.0f MiB/s  (%.2f of memcpy; at least 0.20 wanted)\n", extractRate,
                extractRate / copyRate);
    return 0;
}
