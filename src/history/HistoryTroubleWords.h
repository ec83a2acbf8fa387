#pragma once

#include "history/SearchHistory.h"

namespace history {

// Why the history is not used, in one sentence: the window's (Chinese) or the command line's (English), from one
// table. The file is named by its name only where it is the history itself; `path` is the history's.
QString TroubleSentence(const HistoryTrouble& trouble, const QString& path);
QString TroubleLine(const HistoryTrouble& trouble, const QString& path);

} // namespace history
