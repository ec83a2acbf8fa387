#pragma once

#include "http/ByteSource.h"

#include <QList>

#include <algorithm>
#include <thread>

// Hands out fixed pieces of bytes, one per wait, each after `pause` (a server that trickles), then reports how the
// stream ends: closed or silent.
class BufferByteSource : public http::ByteSource
{
public:
    BufferByteSource(QList<QByteArray> pieces, Wait atEnd, std::chrono::milliseconds pause = {})
        : m_pieces(std::move(pieces))
        , m_atEnd(atEnd)
        , m_pause(pause)
    {
    }

    Wait readSome(QByteArray& into, qsizetype atMost, std::chrono::milliseconds) override
    {
        std::this_thread::sleep_for(m_pause);
        while (m_next < m_pieces.size() && m_offset == m_pieces.at(m_next).size()) {
            ++m_next;
            m_offset = 0;
        }
        if (m_next == m_pieces.size())
            return m_atEnd;
        ++m_reads;
        const QByteArray& piece = m_pieces.at(m_next);
        const qsizetype room = m_roomOnly > 0 ? std::max(m_roomOnly, into.capacity() - into.size()) : atMost;
        const qsizetype count = std::min({atMost, room, piece.size() - m_offset});
        into += piece.sliced(m_offset, count);
        m_offset += count;
        return Wait::Arrived;
    }

    // As a socket reads: no more than the buffer has room for, or `minimum` where it has less.
    void readOnlyRoom(qsizetype minimum) { m_roomOnly = minimum; }
    int reads() const { return m_reads; }

private:
    QList<QByteArray> m_pieces;
    qsizetype m_next = 0;
    qsizetype m_offset = 0; // into the piece at m_next
    Wait m_atEnd;
    std::chrono::milliseconds m_pause;
    qsizetype m_roomOnly = 0;
    int m_reads = 0;
};
