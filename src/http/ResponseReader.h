#pragma once

#include "http/BodyWatcher.h"
#include "http/ByteSource.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDeadlineTimer>

#include <chrono>

namespace http {

// Reads the lines and bodies of HTTP responses from a byte source, with a per-read time limit.
class ResponseReader
{
public:
    static constexpr qsizetype MaxLineLength = 16384;

    // LineTooLong: a line over MaxLineLength; OverLimit: a body read to its close that would pass its limit.
    enum class Status { Complete, TimedOut, Closed, LineTooLong, OverLimit };

    struct Line
    {
        Status status = Status::Complete;
        QByteArray text; // without CR LF; empty unless complete
    };

    ResponseReader(ByteSource& source, std::chrono::milliseconds readTimeout);

    // The same line in the reader's buffer: valid until the next call on the reader. For lines read in their
    // thousands, a chunked body's, that a copy each would slow.
    struct LineView
    {
        Status status = Status::Complete;
        QByteArrayView text;
    };

    // A line must be complete within the read timeout from the start of its read.
    Line readLine();
    LineView readLineView();
    // A line that must be complete by `deadline`: for a section of lines that has one limit in all.
    Line readLine(const QDeadlineTimer& deadline);
    // Exactly `count` more bytes into `body`; each wait for data is bounded by the read timeout. `growsTo`: what
    // the body may grow to in later calls, for the room it is given.
    Status readBytes(qsizetype count, QByteArray& body, qsizetype growsTo = 0);
    // Who is told of a body's bytes as readBytes brings them; nullptr for nobody.
    void watchBodies(BodyWatcher* watcher) { m_watcher = watcher; }
    // Bytes into `body` until the peer closes (Closed is the normal end); fails once `body` would pass `limit`.
    Status readToClose(QByteArray& body, qsizetype limit);
    // True once the source has reported that the peer closed.
    bool peerClosed() const { return m_closed; }
    std::chrono::milliseconds readTimeout() const { return m_readTimeout; }
    // True once any byte has arrived: a request that got none may be sent again.
    bool anyArrived() const { return m_arrived; }

private:
    LineView readLineView(const QDeadlineTimer& deadline);
    LineView takeLine(qsizetype newline);
    Status readInto(QByteArray& into, qsizetype atMost, std::chrono::milliseconds timeout);
    Status fillBuffer(std::chrono::milliseconds timeout);
    qsizetype buffered() const { return m_buffer.size() - m_pos; }
    void moveBufferedTo(QByteArray& body, qsizetype count);
    void tellWatcher(QByteArray& body, qsizetype finalSize);

    ByteSource& m_source;
    std::chrono::milliseconds m_readTimeout;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_closed = false;
    bool m_arrived = false;
    BodyWatcher* m_watcher = nullptr;
};

} // namespace http
