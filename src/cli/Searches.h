#pragma once

#include "cli/SearchOptions.h"
#include "settings/AppSettings.h"

#include <cstdio>

namespace cli {

// The options' searches one after another on one client: each result on a line of `out` (line i is search i,
// whatever the text holds), each failure and with -v each summary on `err`. 0, or SearchFailed.
int RunSearches(const Options& options, const settings::AppSettings& settings, std::FILE* out, std::FILE* err);

// --print-query: each search's query text on a line of `out`.
void PrintQueries(const Options& options, std::FILE* out);

// --settings: the file, where the key is read from, and which settings are set; the key only as set or not.
void PrintSettings(const settings::AppSettings& settings, std::FILE* out);

} // namespace cli
