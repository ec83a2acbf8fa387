#include "ResponseReader.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <cstdint>
#include <cstring>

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
// call into the system (a 32 MiB body in 4 KiB chunks took 516 reads at 64 KiB a read, 131 at this size).
constexpr qsizetype LineReadSize = 256 * 1024;
// The rest of a body under this is read through the line buffer rather than straight into the body.
constexpr qsizetype ShortRest = 64 * 1024;

} // namespace

ResponseReader::ResponseReader(ByteSource& source, std::chrono::milliseconds readTimeout)
    : m_source(source)
    , m_readTimeout(readTimeout)
{
}

ResponseReader::Line ResponseReader::readLine()
{
    const LineView line = readLineView();
    return {line.status, line.text.toByteArray()};
}

ResponseReader::Line ResponseReader::readLine(const QDeadlineTimer& deadline)
{
    const LineView line = readLineView(deadline);
    return {line.status, line.text.toByteArray()};
}

// Most lines are in the buffer already: the clock is read only for one that is not (a chunked body has two lines for
// every chunk).
ResponseReader::LineView ResponseReader::readLineView()
{
    if (const qsizetype newline = m_buffer.indexOf('\n', m_pos); newline >= 0)
        return takeLine(newline);
    return readLineView(QDeadlineTimer(m_readTimeout));
}

ResponseReader::LineView ResponseReader::takeLine(qsizetype newline)
{
    QByteArrayView text(m_buffer.constData() + m_pos, newline - m_pos);
    m_pos = newline + 1;
    if (text.endsWith('\r'))
        text.chop(1);
    if (text.size() > MaxLineLength)
        return {Status::LineTooLong, {}};
    return {Status::Complete, text};
}

ResponseReader::LineView ResponseReader::readLineView(const QDeadlineTimer& deadline)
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
        if (const Status status = fillBuffer(std::chrono::milliseconds(deadline.remainingTime()));
            status != Status::Complete)
            return {status, {}};
    }
}

// One read into the line buffer. What is left in it, never more than a line, goes to its start first: the buffer
// then always has room for a whole read (a read takes only what it has room for), and is never made again. Moved
// by hand: QByteArray::remove() would move where the buffer starts instead, taking that room from its end.
ResponseReader::Status ResponseReader::fillBuffer(std::chrono::milliseconds timeout)
{
    if (m_pos > 0) {
        const qsizetype left = buffered();
        std::memmove(m_buffer.data(), m_buffer.constData() + m_pos, std::size_t(left));
        m_buffer.truncate(left);
        m_pos = 0;
    }
    m_buffer.reserve(MaxLineLength + 1 + LineReadSize);
    return readInto(m_buffer, LineReadSize, timeout);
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
        // A short rest comes through the line buffer with the bytes after it: read alone, it would double the
        // reads of a body in small chunks.
        const qsizetype rest = target - body.size();
        const bool shortRest = rest < ShortRest;
        if (const Status status = shortRest ? fillBuffer(m_readTimeout) : readInto(body, rest, m_readTimeout);
            status != Status::Complete)
            return status;
        if (shortRest)
            moveBufferedTo(body, std::min(rest, buffered()));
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
