#pragma once

#include "search/CreditLevels.h"
#include "search/QueryText.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <stdexcept>

namespace cli {

// How quendrix-search ends.
inline constexpr int OutputError = 1;   // what was to be printed was not written
inline constexpr int UsageError = 2;    // a bad argument or setting
inline constexpr int SearchFailed = 3;  // a search found nothing to print
inline constexpr int HistoryFailed = 5; // the history could not be read or written

// What the command line asks for.
enum class Action {
    Search,
    PrintQueries,
    ShowSettings,
    SetKey,
    ForgetKey,
    PrintHistory,
    FromHistory,
    ForgetHistory,
    PrintMarks,
    PrintHelp,
    PrintVersion
};

struct Options
{
    Action action = Action::Search;
    QStringList keywords{QString()}; // one search each; one for every category when none is given
    bool mallOnly = false;
    int lowest = search::DefaultLowestLevel; // ordered: never above `highest`
    int highest = search::DefaultHighestLevel;
    int pages = 1; // how many of the service's pages at the most: 1, N with --pages, every page with --all
    QString host;  // empty: the setting
    bool verbose = false;
    std::optional<std::chrono::milliseconds> maxTime; // for each search in all
    bool keepHistory = true; // searches are kept, and --new reads the last one (unless --no-history)
    bool onlyNew = false;    // --new: print only the shops the last search with the same inputs did not list
    bool json = false;       // --history as JSON lines
    int fromHistory = 0;     // --from-history N: the Nth most recent search, from 1
    // --details, --commission, --promotions, --items, --sort and --ascending, as the query asks them of the service.
    search::ShopQuery figures;
    QString text; // the help or version text, for those actions
};

// A bad argument, said in one line.
struct UsageFailure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// The program's arguments, the program's own name first; throws UsageFailure with the reason.
Options ParseOptions(const QStringList& arguments);

} // namespace cli
