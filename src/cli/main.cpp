/*
 * Runs one command from start to exit code. main readies the process, parses the arguments into
 * Options and hands them to act, which loads settings or opens the history only for the actions
 * that use them. A UsageFailure thrown while parsing or acting ends in main as a message and
 * UsageError, and a last flush of stdout can still turn a finished action into OutputError.
 */
#include "QuendrixVersion.h"
#include "cli/HistoryCommands.h"
#include "cli/KeyCommands.h"
#include "cli/SearchOptions.h"
#include "cli/Searches.h"
#include "cli/StandardStreams.h"
#include "history/SearchHistory.h"
#include "search/SearchSettings.h"
#include "settings/AppSettings.h"
#include "settings/KeyMemory.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The settings for the searches: the files' and the store's, the host from the command line over the setting.
settings::AppSettings searchSettings(const cli::Options& options)
{
    settings::AppSettings settings = settings::LoadSettings();
    if (!options.host.isEmpty()) {
        settings.search.apiHost = options.host;
        settings.search.apiHostChangeable.clear();
    }
    // Checked after the override, so the host that will be used is the one judged, whether it came
    // from the command line or the settings.
    if (!settings.search.hostIsValid())
        throw cli::UsageFailure("not a HOST[:PORT]: \"" + search::Printable(settings.search.apiHost).toStdString() +
                                '"');
    if (settings.keyIsList)
        throw cli::UsageFailure("AppKey in " + settings.keyFile.toStdString() +
                                " holds a comma outside double quotes: write it as AppKey=\"...\", or store it "
                                "with --set-key");
    return settings;
}

int act(const cli::Options& options)
{
    using cli::Action;
    switch (options.action) {
    case Action::PrintHelp:
    case Action::PrintVersion:
        std::fputs(qPrintable(options.text), stdout);
        return 0;
    case Action::PrintQueries:
        return cli::PrintQueries(options, stdout, stderr);
    case Action::SetKey: {
        // Loaded without the checks of searchSettings: a bad host or an unquoted comma in AppKey
        // must not stop --set-key, which the message about that comma recommends.
        settings::AppSettings settings = settings::LoadSettings();
        return SetKeyFromInput(settings);
    }
    case Action::ForgetKey:
        return ForgetKeyEverywhere(settings::LoadSettings());
    case Action::ShowSettings: {
        const settings::AppSettings settings = searchSettings(options);
        WarnAboutAnOpenKeyFile(settings);
        cli::PrintSettings(settings, stdout);
        return 0;
    }
    case Action::PrintHistory: {
        history::SearchHistory kept;
        return cli::PrintHistory(options, kept, stdout, stderr);
    }
    case Action::FromHistory: {
        history::SearchHistory kept;
        return cli::PrintFromHistory(options, kept, stdout, stderr);
    }
    case Action::ForgetHistory: {
        history::SearchHistory kept;
        return cli::ForgetHistory(kept, stderr);
    }
    case Action::PrintMarks: {
        history::SearchHistory kept;
        return cli::PrintMarks(options, kept, stdout, stderr);
    }
    case Action::Search: {
        const settings::AppSettings settings = searchSettings(options);
        WarnAboutAnOpenKeyFile(settings);
        // Either the command line or the settings file can turn keeping off; RunSearches then gets
        // no history, and --new, with nothing to compare against, is refused before any search
        // runs.
        if (!options.keepHistory || !settings.history) {
            if (options.onlyNew)
                throw cli::UsageFailure("--new: History=false in the settings file: no search is kept to compare with");
            return cli::RunSearches(options, settings, stdout, stderr);
        }
        history::SearchHistory kept;
        return cli::RunSearches(options, settings, stdout, stderr, &kept);
    }
    }
    return cli::UsageError;
}

} // namespace

int main(int argc, char* argv[])
{
    const bool outputClosed = cli::FillClosedStandardStreams();
    // The key is read into this process's memory, so no core dump of it may hold the key.
    settings::KeepOutOfCoreDumps();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quendrix-search"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUENDRIX_VERSION));
    try {
        const cli::Options options = cli::ParseOptions(QCoreApplication::arguments());
        // This waits for the parsed action: with standard output closed, --set-key, for example,
        // can still go ahead, while a search stops here before settings are loaded.
        if (outputClosed && cli::PrintsOutput(options.action)) {
            std::fputs("quendrix-search: cannot write the output: standard output is closed\n", stderr);
            return cli::OutputError;
        }
        const int exitCode = act(options);
        // Buffered text may meet a full disk only now, so success is reported after the flush. A
        // failed flush replaces whatever code act returned, and errno is read before another call
        // can change it.
        if (std::fflush(stdout) == 0)
            return exitCode;
        std::fprintf(stderr, "quendrix-search: cannot write the output: %s\n", std::strerror(errno));
        return cli::OutputError;
    } catch (const cli::UsageFailure& failure) {
        std::fprintf(stderr, "quendrix-search: %s\n", failure.what());
        return cli::UsageError;
    }
}
