// Throughput of ExtractPayload and of the publisher-id rewrite on 32 MiB answers of three kinds, each next to
// memcpy (and, for the rewrite, memchr) over the same bytes in the same run. ExtractPayload is measured as the
// program runs it on a whole answer: at this size on two threads where the text can be cut, against memcpy on one.
// "parts" is the work of a search while its answer arrives: a part of 256 KiB copied in (as the socket does), then
// decoded, its ids rewritten and its control characters looked for, on one thread; only the three are timed.
#include "payload/ControlCharacters.h"
#include "payload/ExtractPayload.h"
#include "payload/PayloadText.h"
#include "payload/SameLengthReplace.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr qsizetype AnswerSize = 32 * 1024 * 1024;
constexpr int Rounds = 15;

struct Kind
{
    const char* name;
    QByteArray record; // repeated between the markers
};

// Shop records as the tool writes them (entities for quotes, Chinese titles, ASCII addresses), plain ASCII
// text, and Chinese text without entities.
const Kind Kinds[] = {
    {"json", "{&quot;click_url&quot;:&quot;http://s.click.taobao.com/t?e=dqUIh9jxwukwF1VCiZCtgUee4hw"
             "&amp;pid=mm_31415926_0_0&quot;,&quot;seller_credit&quot;:&quot;17&quot;,"
             "&quot;shop_title&quot;:&quot;\xE6\xB1\x9F\xE5\x8D\x97\xE9\x9E\x8B\xE5\x8C\x85"
             "\xE5\xAE\x98\xE6\x96\xB9\xE5\xBA\x97 &lt;\xC2\xB7&gt;&quot;,&quot;shop_type&quot;:&quot;B&quot;},"},
    {"ascii", "Plain text of shops and their addresses, http://s.click.taobao.com/t?e=dqUIh9jx&pid=mm_31415926_0 "},
    {"chinese", "\xE6\xB1\x9F\xE5\x8D\x97\xE9\x9E\x8B\xE5\x8C\x85\xE5\xAE\x98\xE6\x96\xB9\xE5\xBA\x97\xEF\xBC\x8C"
                "\xE5\x8C\x97\xE4\xBA\xAC\xE6\xAF\x8D\xE5\xA9\xB4\xE5\xB7\xA5\xE4\xBD\x9C\xE5\xAE\xA4\xE3\x80\x82"},
};

// An answer shaped as the stand-in writes it: the page's head, then the text between the markers.
QByteArray makeAnswer(const QByteArray& record)
{
    QByteArray answer = "<html><head><meta charset=\"utf-8\"></head><body><textarea id=\"result\">^|^";
    answer.reserve(AnswerSize + record.size());
    while (answer.size() < AnswerSize - 64)
        answer += record;
    answer += "^|^</textarea></body></html>\n";
    return answer;
}

double medianMiBps(std::vector<double> seconds, qsizetype bytes)
{
    std::sort(seconds.begin(), seconds.end());
    return double(bytes) / (1024 * 1024) / seconds[seconds.size() / 2];
}

double timed(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

// The seconds that decoding `answer` part by part, with the work on each part, takes; `buffer` is as large.
double partsSeconds(const QByteArray& answer, QByteArray& buffer)
{
    constexpr qsizetype PartSize = 256 * 1024;
    char* const text = buffer.data();
    const qsizetype opening = answer.indexOf(payload::PayloadMarker.data()) + qsizetype(payload::PayloadMarker.size());
    std::memcpy(text, answer.constData(), std::size_t(opening));
    double seconds = 0;
    qsizetype in = opening;
    qsizetype out = 0;
    bool sawControl = false;
    for (bool ended = false; !ended;) {
        const qsizetype to = std::min(answer.size(), in + PartSize);
        std::memcpy(text + in, answer.constData() + in, std::size_t(to - in));
        seconds += timed([&] {
            const qsizetype cut = to == answer.size() ? to : payload::LastCutBefore(text, in, to);
            const payload::DecodedPart part = payload::DecodePayloadPart(text + in, cut - in, text + out);
            payload::ReplaceSameLength(text, out, out + part.length, "31415926", "27182818");
            sawControl = sawControl || payload::FirstControlCharacter(text, out, out + part.length, out + part.length) <
                                           out + part.length;
            out += part.length;
            in = cut;
            ended = part.ending != payload::DecodedPart::Ending::End;
        });
    }
    if (sawControl)
        std::printf("(a control character in the text)\n");
    return seconds;
}

} // namespace

int main()
{
    std::printf("32 MiB answers, median of %d rounds, MiB/s\n", Rounds);
    std::printf("%-8s %9s %9s %9s %9s %9s %9s %9s\n", "kind", "memcpy", "extract", "ratio", "memchr", "rewrite",
                "ratio", "parts");
    for (const Kind& kind : Kinds) {
        const QByteArray answer = makeAnswer(kind.record);
        QByteArray target(answer.size(), Qt::Uninitialized);
        std::vector<double> copy, extract, scan, rewrite, parts;
        QByteArray payload;
        for (int round = 0; round < Rounds; ++round) {
            copy.push_back(timed([&] { std::memcpy(target.data(), answer.constData(), std::size_t(answer.size())); }));
            QByteArray input = target; // a fresh buffer to decode in place
            input.detach();
            payload = {}; // the last round's payload is released outside the timed part
            extract.push_back(timed([&] { payload = payload::ExtractPayload(std::move(input)); }));
            const void* volatile found = nullptr;
            scan.push_back(
                timed([&] { found = std::memchr(payload.constData(), '\x01', std::size_t(payload.size())); }));
            (void)found;
            QByteArray rewritten = payload;
            rewritten.detach();
            rewrite.push_back(timed(
                [&] { payload::ReplaceSameLength(rewritten.data(), 0, rewritten.size(), "31415926", "27182818"); }));
            parts.push_back(partsSeconds(answer, target));
        }
        const double copyRate = medianMiBps(copy, answer.size());
        const double extractRate = medianMiBps(extract, answer.size());
        const double scanRate = medianMiBps(scan, payload.size());
        const double rewriteRate = medianMiBps(rewrite, payload.size());
        std::printf("%-8s %9.0f %9.0f %9.2f %9.0f %9.0f %9.2f %9.0f\n", kind.name, copyRate, extractRate,
                    extractRate / copyRate, scanRate, rewriteRate, rewriteRate / scanRate,
                    medianMiBps(parts, answer.size()));
    }
    std::printf("wanted: extract at least 0.33 of memcpy; the rewrite near memchr\n");
    return 0;
}
