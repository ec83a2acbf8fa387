/*
 * Lists kept searches and shop marks, replays one kept search as an answer, and forgets the
 * history, each returning an exit code. The listing commands read from the history first, turn
 * each entry into a tab-separated or JSON line, and send it through one printing helper that stops
 * the command at the first failed write. Only after that is the history asked for trouble, so
 * lines already read are still printed and the exit code tells whether reading went wrong.
 */
#include "HistoryCommands.h"

#include "OutputLine.h"
#include "WholeLine.h"
#include "history/AnswerShops.h"
#include "history/HistoryTroubleWords.h"
#include "history/SearchHistory.h"
#include "search/CreditLevels.h"
#include "search/SearchSettings.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstring>

namespace cli {
namespace {

QString levelName(int level)
{
    return QString::fromLatin1(search::CreditLevels.at(std::size_t(level)));
}

QString isoTime(const QDateTime& time)
{
    // A local time in ISO form carries no offset of its own; fixing the offset first makes the
    // text end in one, such as +02:00, so a reader elsewhere gets the same instant.
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate);
}

QByteArray plainLine(int number, const history::SearchSummary& search)
{
    // An empty keyword would leave a blank column, so the plain line shows (all); the JSON line
    // keeps the empty string.
    const QString keyword = search.inputs.keyword.isEmpty() ? QStringLiteral("(all)") : search.inputs.keyword;
    return QStringLiteral("%1\t%2\t%3\t%4-%5\t%6\t%7 shops")
        .arg(number)
        .arg(search.ran.toString(QStringLiteral("yyyy-MM-dd HH:mm")), search::Printable(keyword),
             levelName(search.inputs.lowest), levelName(search.inputs.highest),
             search.inputs.mallOnly ? QStringLiteral("mall") : QStringLiteral("all sellers"))
        .arg(search.shopCount)
        .toUtf8();
}

QByteArray jsonLine(int number, const history::SearchSummary& search)
{
    const QJsonObject line{
        {QStringLiteral("number"), number},
        {QStringLiteral("ran"), isoTime(search.ran)},
        {QStringLiteral("keyword"), search.inputs.keyword},
        {QStringLiteral("lowest"), levelName(search.inputs.lowest)},
        {QStringLiteral("highest"), levelName(search.inputs.highest)},
        {QStringLiteral("mallOnly"), search.inputs.mallOnly},
        {QStringLiteral("host"), search.inputs.host},
        {QStringLiteral("total"), search.total},
        {QStringLiteral("pages"), search.pages},
        {QStringLiteral("shops"), search.shopCount},
    };
    // Compact output has no line breaks between members, which keeps one object to one line.
    return QJsonDocument(line).toJson(QJsonDocument::Compact);
}

QByteArray plainMark(const history::ShopMark& mark)
{
    const QString kind =
        mark.kind == history::ShopMark::Kind::None ? QStringLiteral("-") : history::MarkWords(mark.kind);
    // Where a mark has no link, the shop's own value fills the fourth column, so the columns keep
    // their places. The JSON line gives both separately.
    return QStringList{mark.when.toString(QStringLiteral("yyyy-MM-dd HH:mm")), kind, search::Printable(mark.title),
                       search::Printable(mark.link.isEmpty() ? mark.shop : mark.link), search::Printable(mark.note)}
        .join(u'\t')
        .toUtf8();
}

QByteArray jsonMark(const history::ShopMark& mark)
{
    const QJsonObject line{
        {QStringLiteral("shop"), mark.shop}, {QStringLiteral("title"), mark.title},
        {QStringLiteral("link"), mark.link}, {QStringLiteral("mark"), history::MarkWord(mark.kind)},
        {QStringLiteral("note"), mark.note}, {QStringLiteral("when"), isoTime(mark.when)},
    };
    return QJsonDocument(line).toJson(QJsonDocument::Compact);
}

// JSON made of what was kept goes through the one escaper, as a search's own line does: a title's C1 controls and
// DEL never reach the terminal raw. A plain line's keyword is made printable where the line is made.
bool printLine(QByteArray line, std::FILE* out, std::FILE* err, bool json = true)
{
    // Plain lines must skip this step: KeepOnOneLine turns each tab into a space, which would
    // merge their columns. The line is taken by value because the escaper rewrites it in place.
    if (json)
        KeepOnOneLine(line);
    if (WriteWholeLine(out, {line}))
        return true;
    // The reason comes from errno as the failed write left it, so no other call belongs between
    // the two.
    std::fprintf(err, "quendrix-search: cannot write the output: %s\n", std::strerror(errno));
    return false;
}

// A history that could not be read says so once; one that holds nothing is no failure.
int troubleOr(history::SearchHistory& kept, std::FILE* err, int otherwise)
{
    // Ask this after reading, so that trouble met during the read is seen. Trouble wins over the
    // code the caller passes in.
    if (auto trouble = kept.trouble()) {
        TellHistoryTrouble(*trouble, kept.path(), err);
        return HistoryFailed;
    }
    return otherwise;
}

} // namespace

void TellHistoryTrouble(const history::HistoryTrouble& trouble, const QString& path, std::FILE* err)
{
    std::fputs(
        (QStringLiteral("quendrix-search: ") + history::TroubleLine(trouble, path) + u'\n').toLocal8Bit().constData(),
        err);
}

void TellHistoryTrouble(history::SearchHistory& kept, std::FILE* err)
{
    if (auto trouble = kept.trouble())
        TellHistoryTrouble(*trouble, kept.path(), err);
}

int PrintHistory(const Options& options, history::SearchHistory& kept, std::FILE* out, std::FILE* err)
{
    const QList<history::SearchSummary> searches = kept.recent();
    for (int i = 0; i < searches.size(); ++i) {
        // The number is a position counted from 1, not the stored id, so it shifts once a newer
        // search is kept: what was 1 becomes 2.
        const int number = i + 1;
        if (!printLine(options.json ? jsonLine(number, searches.at(i)) : plainLine(number, searches.at(i)), out, err,
                       options.json))
            return OutputError;
    }
    return troubleOr(kept, err, 0);
}

int PrintFromHistory(const Options& options, history::SearchHistory& kept, std::FILE* out, std::FILE* err)
{
    const QList<history::SearchSummary> searches = kept.recent(options.fromHistory);
    std::optional<history::KeptSearch> search;
    // Asking for N searches makes the last one the Nth newest, but only if N came back. With N = 5
    // and three kept, the size is 3, nothing is loaded and the message below reports 3. N has to
    // be at least 1, as last() needs a list with an entry.
    if (searches.size() == options.fromHistory)
        search = kept.load(searches.last().id);
    if (!search) {
        // Here 0 means no trouble was found and nothing has been printed yet, so the count is
        // reported instead. Either way one message goes out and the result is HistoryFailed.
        if (troubleOr(kept, err, 0) == 0)
            std::fprintf(err, "quendrix-search: --from-history %d: the history holds %lld searches\n",
                         options.fromHistory, static_cast<long long>(searches.size()));
        return HistoryFailed;
    }
    return printLine(history::AnswerText(search->shops, search->total), out, err) ? 0 : OutputError;
}

int PrintMarks(const Options& options, history::SearchHistory& kept, std::FILE* out, std::FILE* err)
{
    const std::optional<QList<history::ShopMark>> marks = kept.marks();
    // Marks that could not be had count as an empty list here: the loop prints nothing and the
    // trouble check at the end settles the exit code.
    for (const history::ShopMark& mark : marks.value_or(QList<history::ShopMark>())) {
        if (!printLine(options.json ? jsonMark(mark) : plainMark(mark), out, err, options.json))
            return OutputError;
    }
    return troubleOr(kept, err, 0);
}

int ForgetHistory(history::SearchHistory& kept, std::FILE* err)
{
    // HistoryFailed is the fallback, so a failed forget returns it even when the history names no
    // trouble to print.
    return kept.forgetAll() ? 0 : troubleOr(kept, err, HistoryFailed);
}

} // namespace cli
