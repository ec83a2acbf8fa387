#pragma once

#include "cli/SearchOptions.h"

#include <cstdio>

class QString;

namespace history {
class SearchHistory;
struct HistoryTrouble;
} // namespace history

namespace cli {

// Why the history was not used, one line on `err`; nothing where it was.
void TellHistoryTrouble(history::SearchHistory& kept, std::FILE* err);
void TellHistoryTrouble(const history::HistoryTrouble& trouble, const QString& path, std::FILE* err);

// --history: the searches kept, the newest first, one a line (or a JSON object a line with --json), each with the
// number that --from-history takes. 0, OutputError, or HistoryFailed.
int PrintHistory(const Options& options, history::SearchHistory& kept, std::FILE* out, std::FILE* err);

// --from-history N: the Nth newest search's shops as one answer of the service's shape. 0, OutputError, or
// HistoryFailed where there is no such search.
int PrintFromHistory(const Options& options, history::SearchHistory& kept, std::FILE* out, std::FILE* err);

// --marks: the shops marked or noted, the newest first, one a line (or a JSON object a line with --json): when,
// the mark, the shop's name, its link, the note. 0, OutputError, or HistoryFailed.
int PrintMarks(const Options& options, history::SearchHistory& kept, std::FILE* out, std::FILE* err);

// --forget-history: 0, or HistoryFailed.
int ForgetHistory(history::SearchHistory& kept, std::FILE* err);

} // namespace cli
