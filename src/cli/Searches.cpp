#include "Searches.h"

#include "HistoryCommands.h"
#include "KeyCommands.h"
#include "OutputLine.h"
#include "WholeLine.h"
#include "history/AnswerShops.h"
#include "history/SearchHistory.h"
#include "history/ShopChanges.h"
#include "search/QueryText.h"
#include "search/ShopPages.h"
#include "search/ShopSearch.h"
#include "settings/SettingsFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>

namespace cli {
namespace {

// One line of output, whole; false where it could not be written. `controlFree`: the pieces are known to hold no
// control character, and need not be looked through again.
bool printLine(QByteArrayList pieces, std::FILE* out, bool controlFree = false)
{
    if (!controlFree) {
        for (QByteArray& piece : pieces)
            KeepOnOneLine(piece);
    }
    return WriteWholeLine(out, pieces);
}

void tellWriteFailure(std::FILE* err)
{
    std::fprintf(err, "quendrix-search: cannot write the output: %s\n", std::strerror(errno));
}

// One line about search `number` (from 1) for `keyword`.
void tell(std::FILE* err, int number, const QString& keyword, const QString& what)
{
    const QString line = QStringLiteral("quendrix-search: search %1 (\"%2\"): %3\n").arg(number).arg(keyword, what);
    std::fputs(line.toLocal8Bit().constData(), err);
}

// What the server sent, with its control characters escaped: no escape sequence of its reaches the terminal.
QString summary(const search::SearchOutcome& outcome)
{
    const QString status = outcome.statusLine.isEmpty() ? QStringLiteral("no status line")
                                                        : search::Printable(QString::fromLatin1(outcome.statusLine));
    return QStringLiteral("%1, %2 bytes, %3 ms").arg(status).arg(outcome.answerSize).arg(outcome.took.count());
}

// The key itself is never printed: only whether it is set, and where.
void tellAboutTheKey(std::FILE* err, search::KeyTrouble trouble, const settings::AppSettings& settings)
{
    const QString line =
        trouble == search::KeyTrouble::NotSet
            ? QStringLiteral("quendrix-search: no application key is set: store one with --set-key\n")
            : QStringLiteral("quendrix-search: the tool turned away the application key read from %1\n")
                  .arg(KeyPlaceWords(settings));
    std::fputs(line.toLocal8Bit().constData(), err);
}

search::ShopQuery queryFor(const Options& options, const QString& keyword, bool details)
{
    search::ShopQuery query = options.figures;
    query.details = query.details || details; // the Details setting, or --details
    query.keyword = keyword;
    query.mallOnly = options.mallOnly;
    query.lowest = options.lowest;
    query.highest = options.highest;
    return query;
}

// What one search (of one page or several) came to.
struct Searched
{
    QByteArrayList text; // the one answer to print, in pieces
    bool failed = false;
    search::KeyTrouble keyTrouble = search::KeyTrouble::None;
    std::optional<search::ShopPages> pages{}; // what the pieces are read from, where there were several pages
    int pagesRead = 1;
    bool controlFree = false; // the text, as the search gave it, holds no control character
    // The shops for the history, read as the pages were, where there were several: no answer is read twice.
    std::optional<history::AnswerShops> read{};
};

// The shops a page added, for the history, while the pages hold no more than it keeps of an answer.
void gather(Searched& searched, const search::PageTaken& page)
{
    if (!searched.read)
        return;
    if (searched.pages->heldBytes() > history::MaxAnswerKept) {
        searched.read.reset();
        return;
    }
    for (const QJsonObject& fields : page.fields)
        searched.read->shops.append(history::KeptShopOf(fields));
}

// One page of the search: each told with -v (with its number where there are to be several), and its failure.
search::SearchOutcome searchPage(search::ShopSearch& shops, const Options& options, const search::ShopQuery& query,
                                 const std::function<void(const QString&)>& say)
{
    search::SearchOutcome outcome = shops.run(query, {}, options.maxTime);
    const QString page = options.pages > 1 ? QStringLiteral("page %1: ").arg(query.page) : QString();
    if (options.verbose)
        say(page + summary(outcome));
    if (outcome.failure)
        say(page + search::DescribeFailure(*outcome.failure));
    return outcome;
}

// Why the pages of a search stopped coming, for -v.
QString whyPagingStopped(const search::ShopPages& pages, int asked)
{
    const QString listed = QStringLiteral("%1 shops listed").arg(pages.listed());
    if (!pages.end())
        return QStringLiteral("paging: stopped at page %1 as asked, %2 of %3")
            .arg(asked)
            .arg(listed)
            .arg(pages.total());
    switch (*pages.end()) {
    case search::PagesEnd::Complete:
        return QStringLiteral("paging: complete, %1").arg(listed);
    case search::PagesEnd::CountDiffers:
        return QStringLiteral("paging: stopped, %1, the service last said it found %2")
            .arg(listed)
            .arg(pages.serviceTotal());
    case search::PagesEnd::EmptyPage:
        return QStringLiteral("paging: stopped, page %1 listed no shop, %2").arg(pages.nextPage() - 1).arg(listed);
    case search::PagesEnd::OnlyRepeats:
        return QStringLiteral("paging: stopped, page %1 listed only shops listed before, %2")
            .arg(pages.nextPage() - 1)
            .arg(listed);
    case search::PagesEnd::PageLimit:
        return QStringLiteral("paging: stopped, the service gives at most %1 pages, %2")
            .arg(search::MaxPages)
            .arg(listed);
    }
    Q_UNREACHABLE();
    return {};
}

// The search's first page and, as the options ask, those after it, put together by the service's paging rules. The
// first page alone is printed as it came; with later pages, every shop listed as one answer of its shape, also when
// a later page failed. `keeping`: the shops are read for the history too.
Searched searchPages(search::ShopSearch& shops, const Options& options, search::ShopQuery query, bool keeping,
                     const std::function<void(const QString&)>& say)
{
    const search::SearchOutcome first = searchPage(shops, options, query, say);
    Searched searched{{first.text}, first.failure.has_value(), first.keyTrouble};
    if (first.failure || options.pages == 1) {
        searched.controlFree = first.controlFree;
        return searched;
    }
    search::PageTaken firstRead;
    search::ShopPages& pages = searched.pages.emplace(first.text, &firstRead);
    if (keeping && pages.isList()) {
        // As many as the pages are to bring, by the first one's count and size.
        searched.read.emplace().shops.reserve(
            std::min<qint64>(pages.total(), qint64(pages.pageCount()) * pages.listed()));
    }
    gather(searched, firstRead);
    while (!pages.end() && pages.nextPage() <= options.pages) {
        query.page = pages.nextPage();
        const search::SearchOutcome outcome = searchPage(shops, options, query, say);
        std::optional<search::PageTaken> taken;
        if (!outcome.failure && !(taken = pages.read(outcome.text)))
            say(QStringLiteral("page %1: ").arg(query.page) +
                search::DescribeFailure(search::NoListFailure(outcome.text, outcome.toolHost)));
        searched.failed = !taken;
        searched.keyTrouble = std::max(searched.keyTrouble, outcome.keyTrouble);
        if (searched.failed)
            break;
        pages.keep(*taken);
        gather(searched, *taken);
    }
    if (options.verbose && !searched.failed && pages.isList())
        say(whyPagingStopped(pages, options.pages));
    searched.text = pages.nextPage() > 2 ? pages.combinedPieces() : QByteArrayList{pages.firstAnswer(first.text)};
    searched.pagesRead = pages.nextPage() - 1;
    if (searched.read)
        searched.read->total = history::AnswerTotal(firstRead.said, searched.read->shops.size());
    return searched;
}

// With --new, the text becomes the shops among those read that the last search with the same inputs and as many
// pages read did not list (all of them, without an earlier one), with the service's total. Where the last one read
// fewer pages, no shop is new: it never saw the pages they came from.
void narrowToNew(Searched& searched, const history::AnswerShops& read, const history::SearchInputs& inputs,
                 history::SearchHistory& kept, const std::function<void(const QString&)>& say)
{
    const auto earlier = kept.lastMatching(inputs, std::nullopt, searched.pagesRead);
    const std::optional<history::KeptSearch> before = earlier ? kept.load(earlier->id) : std::nullopt;
    const auto fewer = earlier ? std::nullopt : kept.lastMatching(inputs);
    if (!before && !fewer)
        return;
    QList<history::KeptShop> added;
    for (const int position : before ? history::CompareShops(before->shops, read.shops).added : QList<int>())
        added.append(read.shops.at(position));
    searched.text = {history::AnswerText(added, read.total)};
    searched.controlFree = false;
    if (fewer)
        say(QStringLiteral("the last search of these inputs (%1) read %2 page(s) only: no shop is said new")
                .arg(fewer->ran.toString(QStringLiteral("yyyy-MM-dd HH:mm")))
                .arg(fewer->pages));
}

// What the history makes of a search: with --new its text narrowed to the new shops, and the search to keep once
// its line is written (none for a search whose pages failed). The key, where the service echoed it, is not kept.
std::optional<history::KeptSearch> readForHistory(Searched& searched, const history::SearchInputs& inputs,
                                                  const Options& options, const QByteArray& key,
                                                  history::SearchHistory& kept,
                                                  const std::function<void(const QString&)>& say)
{
    // Pieces are put together only for an answer small enough to keep: a large one is never copied for it.
    qsizetype size = 0;
    for (const QByteArray& piece : searched.text)
        size += piece.size();
    if (size > history::MaxAnswerKept) {
        if (options.onlyNew) {
            searched.text = {QByteArray()};
            say(QStringLiteral("the answer is over %1 MiB: it is not kept, and no shop can be said new")
                    .arg(history::MaxAnswerKept / (1024 * 1024)));
        }
        return std::nullopt;
    }
    const QByteArrayList& pieces = searched.text;
    const std::optional<history::AnswerShops> read =
        searched.read
            ? history::WithoutKey(std::move(*searched.read), key)
            : history::ReadAnswerShops(history::WithoutKey(pieces.size() == 1 ? pieces.first() : pieces.join(), key));
    if (!read)
        return std::nullopt;
    if (options.onlyNew)
        narrowToNew(searched, *read, inputs, kept, say);
    if (searched.failed)
        return std::nullopt;
    return history::KeptSearch{inputs, QDateTime::currentDateTime(), read->total, searched.pagesRead, read->shops};
}

} // namespace

int RunSearches(const Options& options, const settings::AppSettings& settings, std::FILE* out, std::FILE* err,
                history::SearchHistory* kept)
{
    if (!CanWrite(out)) {
        tellWriteFailure(err);
        return OutputError;
    }
    search::ShopSearch shops(settings.search);
    bool failed = false;
    search::KeyTrouble keyTrouble = search::KeyTrouble::None;
    for (int i = 0; i < options.keywords.size(); ++i) {
        const QString& keyword = options.keywords.at(i);
        const auto say = [&](const QString& what) { tell(err, i + 1, keyword, what); };
        const search::ShopQuery asked = queryFor(options, keyword, settings.details);
        Searched searched = searchPages(shops, options, asked, kept != nullptr, say);
        const history::SearchInputs inputs{
            keyword,        options.lowest,   options.highest,  options.mallOnly, settings.search.toolHost(),
            asked.details,  asked.commission, asked.promotions, asked.items,      asked.order,
            asked.ascending};
        const bool keeps = kept != nullptr;
        const std::optional<history::KeptSearch> toKeep =
            keeps ? readForHistory(searched, inputs, options, settings.search.appKey, *kept, say) : std::nullopt;
        if (!printLine(searched.text, out, searched.controlFree)) {
            tellWriteFailure(err);
            return OutputError;
        }
        // A search is kept once its line is out: one that was never printed is not in the history either.
        if (toKeep)
            kept->keep(*toKeep);
        if (keeps)
            TellHistoryTrouble(*kept, err);
        failed = failed || searched.failed;
        keyTrouble = std::max(keyTrouble, searched.keyTrouble);
    }
    if (keyTrouble != search::KeyTrouble::None)
        tellAboutTheKey(err, keyTrouble, settings);
    return failed ? SearchFailed : 0;
}

int PrintQueries(const Options& options, std::FILE* out, std::FILE* err)
{
    for (const QString& keyword : options.keywords) {
        search::ShopQuery query = queryFor(options, keyword, false);
        for (query.page = 1; query.page <= options.pages; ++query.page) {
            if (!printLine({search::ComposeQueryText(query)}, out)) {
                tellWriteFailure(err);
                return OutputError;
            }
        }
    }
    return 0;
}

void PrintSettings(const settings::AppSettings& settings, std::FILE* out)
{
    QString host = settings.search.apiHost.isEmpty()
                       ? QStringLiteral("not set (the built-in host %1)").arg(QLatin1String(search::BuiltInToolHost))
                       : settings.search.apiHost;
    if (!settings.search.apiHostChangeable.isEmpty())
        host +=
            QStringLiteral(" (not sent the key: other accounts can change %1)").arg(settings.search.apiHostChangeable);
    const QString store =
        settings.storeAnswers ? QStringLiteral("answers") : QStringLiteral("none (%1)").arg(settings.storeTrouble);
    const QString key = settings.keyPlace == settings::KeyPlace::Nowhere
                            ? QStringLiteral("not set")
                            : QStringLiteral("set, read from %1").arg(KeyPlaceWords(settings));
    const QString text = QStringLiteral("settings file: %1\nsecret store: %2\nAppKey: %3\nApiHost: %4\n")
                             .arg(settings::UserSettingsFile(), store, key, host);
    std::fputs(qPrintable(text), out);
}

} // namespace cli
