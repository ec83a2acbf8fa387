#include "ResponseReader.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <cstdint>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#endif

namespace http {
namespace {

constexpr qsizetype HugePage = 2 * 1024 * 1024;
// A body past this that may grow further gets room for all it may grow to.
constexpr qsizetype LargeBody = 256 * 1024;

// Room for `size` bytes. A large body gets a huge page's worth more than it needs, so that its last bytes too lie
// in a whole huge page rather than in up to 2 MiB of small ones.
qsizetype RoomFor(qsizetype size)
{
    return size >= 2 * HugePage ? size + HugePage : size;
}

// Filling tens of MiB page by page costs a page fault for every 4 KiB (some ten microseconds each in a virtual
// machine); where Linux offers huge pages on request, asking for them turns thousands of faults into a few.
void AdviseLargeBuffer(QByteArray& buffer)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    if (buffer.capacity() < 2 * HugePage)
        return;
    constexpr auto Huge = std::uintptr_t(HugePage);
    const auto first = (std::uintptr_t(buffer.data()) + Huge - 1) & ~(Huge - 1);
    const auto last = (std::uintptr_t(buffer.data()) + std::uintptr_t(buffer.capacity())) & ~(Huge - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    Q_UNUSED(buffer);
#endif
}

// What one read for a line may bring: a chunked body's bytes come through the line buffer, and each read costs a
// call into the system (four times as many at 64 KiB took a tenth more processor time for 4 KiB chunks).
constexpr qsizetype LineReadSize = 256 * 1024;

} // namespace

ResponseReader::ResponseReader(ByteSource& source, std::chrono::milliseconds readTimeout)
    : m_source(source)
    , m_readTimeout(readTimeout)
{
}

// Most lines are in the buffer already: the clock is read only for one that is not (a chunked body has two lines for
// every chunk).
ResponseReader::Line ResponseReader::readLine()
{
    if (const qsizetype newline = m_buffer.indexOf('\n', m_pos); newline >= 0)
        return takeLine(newline);
    return readLine(QDeadlineTimer(m_readTimeout));
}

ResponseReader::Line ResponseReader::takeLine(qsizetype newline)
{
    QByteArray text = m_buffer.mid(m_pos, newline - m_pos);
    m_pos = newline + 1;
    if (text.endsWith('\r'))
        text.chop(1);
    if (text.size() > MaxLineLength)
        return {Status::LineTooLong, {}};
    return {Status::Complete, text};
}

ResponseReader::Line ResponseReader::readLine(const QDeadlineTimer& deadline)
{
    qsizetype scanned = 0;
    for (;;) {
        if (const qsizetype newline = m_buffer.indexOf('\n', m_pos + scanned); newline >= 0)
            return takeLine(newline);
        scanned = buffered();
        if (scanned > MaxLineLength + 1)
            return {Status::LineTooLong, {}};
        if (deadline.hasExpired())
            return {Status::TimedOut, {}};
        if (m_pos > 0 && m_pos >= m_buffer.size() / 2) {
            m_buffer.remove(0, m_pos);
            m_pos = 0;
        }
        const auto remaining = std::chrono::milliseconds(deadline.remainingTime());
        if (const Status status = readInto(m_buffer, LineReadSize, remaining); status != Status::Complete)
            return {status, {}};
    }
}

void ResponseReader::moveBufferedTo(QByteArray& body, qsizetype count)
{
    body.append(m_buffer.constData() + m_pos, count);
    m_pos += count;
}

// One wait for bytes, appended to `into`: the line buffer, or a body directly.
ResponseReader::Status ResponseReader::readInto(QByteArray& into, qsizetype atMost, std::chrono::milliseconds timeout)
{
    switch (m_closed ? ByteSource::Wait::Closed : m_source.readSome(into, atMost, timeout)) {
    case ByteSource::Wait::Arrived:
        m_arrived = true;
        return Status::Complete;
    case ByteSource::Wait::TimedOut:
        return Status::TimedOut;
    case ByteSource::Wait::Closed:
        break;
    }
    m_closed = true;
    return Status::Closed;
}

// Only a body that has all the room it may grow to is shown: its bytes never move again.
void ResponseReader::tellWatcher(QByteArray& body, qsizetype finalSize)
{
    if (m_watcher && !body.isEmpty() && body.capacity() >= finalSize)
        m_watcher->arrived(body.data(), body.size());
}

ResponseReader::Status ResponseReader::readBytes(qsizetype count, QByteArray& body, qsizetype growsTo)
{
    const qsizetype target = body.size() + count;
    // A body that comes in many chunks grows by half at a time: growing it by each chunk alone copies it whole for
    // every chunk. Past a quarter MiB it gets room for all it may grow to at once: the system gives pages only as
    // they are written (in huge pages, where it can), while every further step would copy the body and fault its
    // pages in again, one small page at a time.
    if (target > body.capacity()) {
        const bool large = target >= LargeBody && growsTo > target;
        body.reserve(large ? RoomFor(growsTo) : std::max(RoomFor(target), body.capacity() + body.capacity() / 2));
        AdviseLargeBuffer(body);
    }
    const qsizetype finalSize = std::max(target, growsTo);
    moveBufferedTo(body, std::min(count, buffered()));
    tellWatcher(body, finalSize);
    while (body.size() < target) {
        if (const Status status = readInto(body, target - body.size(), m_readTimeout); status != Status::Complete)
            return status;
        tellWatcher(body, finalSize);
    }
    return Status::Complete;
}

ResponseReader::Status ResponseReader::readToClose(QByteArray& body, qsizetype limit)
{
    moveBufferedTo(body, buffered());
    while (body.size() <= limit) {
        if (const Status status = readInto(body, limit + 1 - body.size(), m_readTimeout); status != Status::Complete)
            return status;
    }
    return Status::OverLimit;
}

} // namespace http
