// The response reader on arbitrary bytes, as a server could send them: the first byte says whether the stream
// ends by the peer's close or by silence, and each 0xFF byte splits the rest into separate arrivals.
#include "BufferByteSource.h"

#include "search/HttpResponse.h"

#include <cstdint>
#include <cstdlib>

namespace {

constexpr qsizetype BodyLimit = 64 * 1024;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const auto atEnd = data[0] & 1 ? search::ByteSource::Wait::Closed : search::ByteSource::Wait::TimedOut;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    BufferByteSource source(bytes.split('\xFF'), atEnd);
    search::ResponseReader reader(source, std::chrono::milliseconds(10000));
    qsizetype blocks = 0;
    const search::HttpResponse response =
        search::ReadResponse(reader, BodyLimit, [&](const QList<search::HeaderField>&) { ++blocks; });
    if (response.result.answer.size() > BodyLimit || response.result.answer.size() > bytes.size())
        std::abort();
    if (response.result.error != search::FetchError::None && !response.result.answer.isEmpty())
        std::abort();
    return 0;
}
