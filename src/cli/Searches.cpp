#include "Searches.h"

#include "KeyCommands.h"
#include "OutputLine.h"
#include "search/QueryText.h"
#include "search/ShopSearch.h"
#include "settings/SettingsFile.h"

#include <algorithm>

namespace cli {
namespace {

void printLine(QByteArray text, std::FILE* out)
{
    KeepOnOneLine(text);
    std::fwrite(text.constData(), 1, std::size_t(text.size()), out);
    std::fputc('\n', out);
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

search::ShopQuery queryFor(const Options& options, const QString& keyword)
{
    return {keyword, options.mallOnly, options.lowest, options.highest};
}

} // namespace

int RunSearches(const Options& options, const settings::AppSettings& settings, std::FILE* out, std::FILE* err)
{
    search::ShopSearch shops(settings.search);
    bool failed = false;
    search::KeyTrouble keyTrouble = search::KeyTrouble::None;
    for (int i = 0; i < options.keywords.size(); ++i) {
        const QString& keyword = options.keywords.at(i);
        const search::SearchOutcome outcome = shops.run(queryFor(options, keyword), {}, options.maxTime);
        printLine(outcome.text, out);
        if (options.verbose)
            tell(err, i + 1, keyword, summary(outcome));
        if (outcome.failure)
            tell(err, i + 1, keyword, search::DescribeFailure(*outcome.failure));
        failed = failed || outcome.failure;
        keyTrouble = std::max(keyTrouble, outcome.keyTrouble);
    }
    if (keyTrouble != search::KeyTrouble::None)
        tellAboutTheKey(err, keyTrouble, settings);
    return failed ? SearchFailed : 0;
}

void PrintQueries(const Options& options, std::FILE* out)
{
    for (const QString& keyword : options.keywords)
        printLine(search::ComposeQueryText(queryFor(options, keyword)), out);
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
