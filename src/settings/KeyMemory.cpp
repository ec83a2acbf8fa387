#include "KeyMemory.h"

#include <QtGlobal>

#if defined(Q_OS_LINUX)
#include <sys/prctl.h>
#endif

namespace settings {

// Clears the dumpable flag that Linux keeps for the whole process, whichever thread calls.
void KeepOutOfCoreDumps()
{
#if defined(Q_OS_LINUX)
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
}

} // namespace settings
