#pragma once

#include "search/ByteSource.h"

#include <QList>

// Hands out fixed pieces of bytes, one per wait, then reports how the stream ends: closed or silent.
class BufferByteSource : public search::ByteSource
{
public:
    BufferByteSource(QList<QByteArray> pieces, Wait atEnd)
        : m_pieces(std::move(pieces))
        , m_atEnd(atEnd)
    {
    }

    Wait readSome(QByteArray& into, std::chrono::milliseconds) override
    {
        while (m_next < m_pieces.size()) {
            const QByteArray& piece = m_pieces.at(m_next++);
            if (!piece.isEmpty()) {
                into += piece;
                return Wait::Arrived;
            }
        }
        return m_atEnd;
    }

private:
    QList<QByteArray> m_pieces;
    qsizetype m_next = 0;
    Wait m_atEnd;
};
