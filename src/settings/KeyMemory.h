#pragma once

namespace settings {

// Keeps the process's memory, and so the application key in it, out of core dumps and from other processes of the
// same account that would read it (Linux: not dumpable, as password managers make themselves). Elsewhere nothing.
void KeepOutOfCoreDumps();

} // namespace settings
