#pragma once

#include "cli/SearchOptions.h"

namespace cli {

// Fills the standard descriptors (0 to 2) that were handed over closed with /dev/null, first thing, before any
// other file is opened: one opened later (the event loop's, the history's) would take a closed one's number and
// receive what is printed. True where standard output was closed.
bool FillClosedStandardStreams();

// The action prints to standard output: with it closed, it fails before doing anything.
bool PrintsOutput(Action action);

} // namespace cli
