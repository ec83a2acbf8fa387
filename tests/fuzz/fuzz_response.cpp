// The response reader on arbitrary bytes, as a server could send them: the first byte says whether the stream
// ends by the peer's close or by silence, and each 0xFF byte splits the rest into separate arrivals.
#include "BufferByteSource.h"

#include "http/HttpResponse.h"

#include <cstdint>
#include <cstdlib>

namespace {

constexpr qsizetype BodyLimit = 64 * 1024;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const auto atEnd = data[0] & 1 ? http::ByteSource::Wait::Closed : http::ByteSource::Wait::TimedOut;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    BufferByteSource source(bytes.split('\xFF'), atEnd);
    http::ResponseReader reader(source, std::chrono::milliseconds(10000));
    qsizetype blocks = 0;
    const http::HttpResponse response =
        http::ReadResponse(reader, BodyLimit, [&](const QList<http::HeaderField>&) { ++blocks; });
    if (response.result.answer.size() > BodyLimit || response.result.answer.size() > bytes.size())
        std::abort();
    if (response.result.error != http::FetchError::None && !response.result.answer.isEmpty())
        std::abort();
    return 0;
}
