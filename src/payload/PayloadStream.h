#pragma once

#include "payload/PayloadText.h"

#include <QByteArray>

#include <atomic>
#include <functional>
#include <thread>

namespace payload {

// Work on text just decoded, while it is still in the processor's cache: `text[from, to)` is new and `text[0, from)`
// was given before. It may change bytes in place, never the length.
using DecodedWork = std::function<void(char* text, qsizetype from, qsizetype to)>;

// Decodes an answer's result text while the answer arrives: on a thread of its own, behind the reading and in the
// answer's own buffer, so that little is left to do once the last byte is in. Gives what ExtractPayload gives, and
// gives all of it to the work, part by part.
class PayloadStream
{
public:
    // Answers smaller than `streamFrom` are decoded once they are whole (a thread costs more than it saves), and a
    // part is at most `partSize` long, small enough to stay in the cache for the work.
    explicit PayloadStream(DecodedWork work = {}, qsizetype streamFrom = 1024 * 1024, qsizetype partSize = 256 * 1024);
    ~PayloadStream();
    PayloadStream(const PayloadStream&) = delete;
    PayloadStream& operator=(const PayloadStream&) = delete;

    // The answer's first `size` bytes lie at `answer`, the same place at every call, and no longer change; from here
    // to settle() only this reads or writes them.
    void arrived(char* answer, qsizetype size);
    // Ends the work behind the reading: once this returns, nothing of this touches the answer until finish().
    void settle();
    // The result text of `answer` (the one that arrived, or any other where none did), decoded in its own buffer:
    // empty where it has none.
    QByteArray finish(QByteArray answer);

private:
    enum class State { Seeking, Decoding, Complete, Broken };

    void run();
    bool step(qsizetype size);
    void take(DecodedPart part, qsizetype decodedTo);

    DecodedWork m_work;
    qsizetype m_streamFrom;
    qsizetype m_partSize;
    char* m_answer = nullptr;
    std::atomic<qsizetype> m_arrived{0};
    qsizetype m_told = 0; // the size the thread was last woken for
    std::thread m_thread;
    // The thread's while it runs, the caller's once it has settled.
    State m_state = State::Seeking;
    qsizetype m_searchedTo = 0; // where the search for the opening marker goes on
    qsizetype m_in = 0;         // the next byte to decode
    qsizetype m_out = 0;        // the length of the text decoded
};

} // namespace payload
