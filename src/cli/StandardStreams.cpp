/*
 * Makes descriptors 0 to 2 usable at startup, and tells which actions need standard output so that
 * main can refuse those when it was closed.
 */
#include "StandardStreams.h"

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace cli {

bool FillClosedStandardStreams()
{
    bool outputClosed = false;
#if defined(Q_OS_UNIX)
    // Counting up from 0 fills the lower numbers first, which is what lets open() land on this
    // one.
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) != -1)
            continue;
        outputClosed = outputClosed || descriptor == 1;
        // open() takes the lowest free number: this one.
        const int filled = ::open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
        if (filled != descriptor && filled >= 0)
            ::close(filled);
    }
#endif
    return outputClosed;
}

bool PrintsOutput(Action action)
{
    switch (action) {
    case Action::SetKey:
    case Action::ForgetKey:
    case Action::ForgetHistory:
        return false;
    case Action::Search:
    case Action::PrintQueries:
    case Action::ShowSettings:
    case Action::PrintHistory:
    case Action::FromHistory:
    case Action::PrintMarks:
    case Action::PrintHelp:
    case Action::PrintVersion:
        return true;
    }
    // Only a value outside the cases above gets here; it counts as printing.
    return true;
}

} // namespace cli
