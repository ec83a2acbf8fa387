#include "WholeLine.h"

#include <algorithm>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <limits.h>
#include <sys/uio.h>
#include <unistd.h>

namespace cli {
namespace {

// The signals that end the program hold off while it lives, and come once it is gone.
class HeldSignals
{
public:
    HeldSignals()
    {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
            sigaddset(&held, signal);
        pthread_sigmask(SIG_BLOCK, &held, &m_before);
    }
    ~HeldSignals() { pthread_sigmask(SIG_SETMASK, &m_before, nullptr); }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

private:
    sigset_t m_before;
};

// Every byte of `parts`, however many calls the file takes for them.
bool writeAll(int file, std::vector<iovec> parts)
{
    auto next = parts.begin();
    while (next != parts.end()) {
        const int count = int(std::min<std::ptrdiff_t>(parts.end() - next, IOV_MAX));
        const ssize_t written = ::writev(file, &*next, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        for (auto left = std::size_t(written); left > 0;) {
            const std::size_t taken = std::min(left, next->iov_len);
            next->iov_base = static_cast<char*>(next->iov_base) + taken;
            next->iov_len -= taken;
            left -= taken;
            if (next->iov_len == 0)
                ++next;
        }
        while (next != parts.end() && next->iov_len == 0)
            ++next;
    }
    return true;
}

} // namespace

bool WriteWholeLine(std::FILE* out, const QByteArrayList& pieces)
{
    static char lineEnd = '\n';
    std::vector<iovec> parts;
    parts.reserve(std::size_t(pieces.size()) + 1);
    for (const QByteArray& piece : pieces)
        parts.push_back({const_cast<char*>(piece.constData()), std::size_t(piece.size())});
    parts.push_back({&lineEnd, 1});
    const HeldSignals held;
    // What the stream holds goes first, so the output stays in order.
    return std::fflush(out) == 0 && writeAll(fileno(out), std::move(parts));
}

bool CanWrite(std::FILE* out)
{
    return ::fcntl(fileno(out), F_GETFL) >= 0;
}

} // namespace cli
