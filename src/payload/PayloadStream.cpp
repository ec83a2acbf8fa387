#include "PayloadStream.h"

#include "payload/PayloadText.h"

#include <algorithm>
#include <string_view>
#include <system_error>

namespace payload {
namespace {

constexpr qsizetype Settled = -1;

} // namespace

PayloadStream::PayloadStream(DecodedWork work, qsizetype streamFrom, qsizetype partSize)
    : m_work(std::move(work))
    , m_streamFrom(streamFrom)
    , m_partSize(partSize)
{
}

PayloadStream::~PayloadStream()
{
    settle();
}

void PayloadStream::arrived(char* answer, qsizetype size)
{
    if (m_arrived.load(std::memory_order_relaxed) == Settled)
        return;
    if (!m_thread.joinable()) {
        if (size < m_streamFrom)
            return;
        m_answer = answer;
        m_told = size;
        m_arrived.store(size, std::memory_order_relaxed);
        try {
            m_thread = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            settle(); // decoded whole at the end
        }
        return;
    }
    m_arrived.store(size, std::memory_order_release);
    // A body in small chunks would wake the thread for each; a part's worth is what it waits for.
    if (size - m_told >= m_partSize) {
        m_told = size;
        m_arrived.notify_one();
    }
}

void PayloadStream::settle()
{
    m_arrived.store(Settled, std::memory_order_release);
    if (m_thread.joinable()) {
        m_arrived.notify_one();
        m_thread.join();
    }
}

void PayloadStream::run()
{
    while (m_state == State::Seeking || m_state == State::Decoding) {
        const qsizetype size = m_arrived.load(std::memory_order_acquire);
        if (size == Settled)
            return;
        if (!step(size))
            m_arrived.wait(size, std::memory_order_acquire);
    }
}

// One step on the bytes arrived: the opening marker found, or a part decoded. False where it waits for more.
bool PayloadStream::step(qsizetype size)
{
    if (m_state == State::Seeking) {
        const auto opening =
            std::string_view(m_answer, std::size_t(size)).find(PayloadMarker, std::size_t(m_searchedTo));
        if (opening == std::string_view::npos) {
            m_searchedTo = std::max<qsizetype>(0, size - qsizetype(PayloadMarker.size()) + 1);
            return false;
        }
        m_in = qsizetype(opening) + qsizetype(PayloadMarker.size());
        m_state = State::Decoding;
        return true;
    }
    const qsizetype cut = LastCutBefore(m_answer, m_in, std::min(size, m_in + m_partSize));
    if (cut == m_in)
        return false;
    take(DecodePayloadPart(m_answer + m_in, cut - m_in, m_answer + m_out), cut);
    return true;
}

void PayloadStream::take(DecodedPart part, qsizetype decodedTo)
{
    if (part.ending == DecodedPart::Ending::Broken) {
        m_state = State::Broken;
        return;
    }
    if (m_work)
        m_work(m_answer, m_out, m_out + part.length);
    m_out += part.length;
    m_in = decodedTo;
    if (part.ending == DecodedPart::Ending::Marker)
        m_state = State::Complete;
}

QByteArray PayloadStream::finish(QByteArray answer)
{
    settle();
    // The state is kept as places, not addresses: the buffer may be a copy of the one that arrived.
    m_answer = answer.data();
    if (m_state == State::Seeking && !step(answer.size()))
        return {};
    if (m_state == State::Decoding) {
        const qsizetype rest = DecodePayloadTextInTwo(m_answer + m_in, answer.size() - m_in, m_answer + m_out);
        take({rest < 0 ? DecodedPart::Ending::Broken : DecodedPart::Ending::Marker, rest}, answer.size());
    }
    if (m_state != State::Complete)
        return {};
    answer.truncate(m_out);
    return answer;
}

} // namespace payload
