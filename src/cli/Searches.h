#pragma once

#include "cli/SearchOptions.h"
#include "settings/AppSettings.h"

#include <cstdio>

namespace history {
class SearchHistory;
}

namespace cli {

// The options' searches one after another on one client: each result on a line of `out` (line i is search i,
// whatever the text holds, and each line whole), each failure and with -v each summary on `err`. 0, SearchFailed,
// or OutputError at the first line that could not be written (or before searching, where `out` is closed). Each
// search that listed shops is kept in `kept`, where there is one (--new prints what it adds to the last one).
int RunSearches(const Options& options, const settings::AppSettings& settings, std::FILE* out, std::FILE* err,
                history::SearchHistory* kept = nullptr);

// --print-query: each search's query text on a line of `out`; 0, or OutputError (said on `err`).
int PrintQueries(const Options& options, std::FILE* out, std::FILE* err);

// --settings: the file, where the key is read from, and which settings are set; the key only as set or not.
void PrintSettings(const settings::AppSettings& settings, std::FILE* out);

} // namespace cli
