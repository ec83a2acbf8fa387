#pragma once

#include "http/ByteSource.h"

#include <QList>

// Hands out fixed pieces of bytes, one per wait, then reports how the stream ends: closed or silent.
class BufferByteSource : public http::ByteSource
{
public:
    BufferByteSource(QList<QByteArray> pieces, Wait atEnd)
        : m_pieces(std::move(pieces))
        , m_atEnd(atEnd)
    {
    }

    Wait readSome(QByteArray& into, qsizetype atMost, std::chrono::milliseconds) override
    {
        while (m_next < m_pieces.size() && m_offset == m_pieces.at(m_next).size()) {
            ++m_next;
            m_offset = 0;
        }
        if (m_next == m_pieces.size())
            return m_atEnd;
        const QByteArray& piece = m_pieces.at(m_next);
        const qsizetype count = std::min(atMost, piece.size() - m_offset);
        into += piece.sliced(m_offset, count);
        m_offset += count;
        return Wait::Arrived;
    }

private:
    QList<QByteArray> m_pieces;
    qsizetype m_next = 0;
    qsizetype m_offset = 0; // into the piece at m_next
    Wait m_atEnd;
};
