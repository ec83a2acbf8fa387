#include "HttpResponse.h"

#include <algorithm>

namespace http {
namespace {

std::optional<int> parseStatus(const QByteArray& statusLine)
{
    const QList<QByteArray> words = statusLine.simplified().split(' ');
    if (words.size() < 2)
        return std::nullopt;
    bool ok = false;
    const int status = words.at(1).toInt(&ok);
    return ok ? std::optional(status) : std::nullopt;
}

std::optional<HeaderField> parseHeaderLine(const QByteArray& line)
{
    // A line that starts with white space continues the field before it or stands alone; either way it names
    // no field the client reads.
    const auto colon = line.indexOf(':');
    if (colon <= 0 || line.front() == ' ' || line.front() == '\t')
        return std::nullopt;
    return HeaderField{line.first(colon).trimmed(), line.sliced(colon + 1).trimmed()};
}

FetchError readHead(ResponseReader& reader, HttpResponse& response, qsizetype& headBudget)
{
    const ResponseReader::Line statusLine = reader.readLine();
    headBudget -= statusLine.text.size() + 2;
    switch (statusLine.status) {
    case ResponseReader::Status::Closed:
        return FetchError::Closed;
    case ResponseReader::Status::LineTooLong:
    case ResponseReader::Status::OverLimit:
        return FetchError::LineTooLong;
    case ResponseReader::Status::TimedOut: // an empty status line: no status
    case ResponseReader::Status::Complete:
        break;
    }
    response.status = parseStatus(statusLine.text);
    response.result.statusLine = statusLine.text;
    if (!response.status)
        return statusLine.status == ResponseReader::Status::TimedOut ? FetchError::TimedOut : FetchError::NoStatus;

    for (bool first = true;; first = false) {
        const ResponseReader::Line line = reader.readLine();
        if (line.status == ResponseReader::Status::LineTooLong)
            return FetchError::LineTooLong;
        // A close before the first header line loses the response; after it, the head is judged as it stands.
        if (line.status == ResponseReader::Status::Closed)
            return first ? FetchError::Closed : FetchError::None;
        headBudget -= line.text.size() + 2;
        if (headBudget < 0)
            return FetchError::HeadTooLarge;
        if (line.text.isEmpty())
            return FetchError::None;
        if (auto field = parseHeaderLine(line.text))
            response.headers.append(*std::move(field));
    }
}

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = char(c | 0x20);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// A chunk size that no qsizetype holds: over every size limit.
constexpr qsizetype UnholdableChunk = -1;

// Chunk sizes are read leniently: hexadecimal up to the first space or the extensions after ";", anything
// unreadable counts as 0; more digits than a size holds make UnholdableChunk.
qsizetype parseChunkSize(QByteArrayView line)
{
    const auto end = std::min<std::size_t>(std::size_t(line.indexOf(' ')), std::size_t(line.indexOf(';')));
    const QByteArrayView field = (end < std::size_t(line.size()) ? line.first(qsizetype(end)) : line).trimmed();
    // Leading zeros add nothing to the value, so they do not count towards the overflow guard.
    const auto significant = std::find_if(field.begin(), field.end(), [](char c) { return c != '0'; });
    const QByteArrayView digits = significant == field.end() ? field.last(std::min<qsizetype>(field.size(), 1))
                                                             : field.sliced(significant - field.begin());
    if (digits.isEmpty() || std::any_of(digits.begin(), digits.end(), [](char c) { return hexDigitValue(c) < 0; }))
        return 0;
    if (digits.size() > 15)
        return UnholdableChunk;
    qsizetype size = 0;
    for (char c : digits)
        size = size * 16 + hexDigitValue(c);
    return size;
}

FetchError toFetchError(ResponseReader::Status status)
{
    switch (status) {
    case ResponseReader::Status::Complete:
        return FetchError::None;
    case ResponseReader::Status::TimedOut:
        return FetchError::TimedOut;
    case ResponseReader::Status::Closed:
        return FetchError::Closed;
    case ResponseReader::Status::LineTooLong:
        return FetchError::LineTooLong;
    case ResponseReader::Status::OverLimit:
        return FetchError::TooLarge;
    }
    return FetchError::None;
}

// Where the connection stands after a body: ready for the next answer, or not.
enum class Framing { InStep, OutOfStep, CutShort };

// The trailer section after the last chunk, up to its empty line, however many lines it has, within what is left
// of the head limit. False when it did not end: the connection is then out of step and is not kept.
bool readTrailer(ResponseReader& reader, qsizetype& headBudget, FetchError& error)
{
    // One read limit for the whole section, as for a line: a server that trickles trailer lines holds the fetch no
    // longer than one that trickles a single line.
    const QDeadlineTimer deadline(reader.readTimeout());
    for (;;) {
        const ResponseReader::Line line = reader.readLine(deadline);
        if (line.status != ResponseReader::Status::Complete)
            return false;
        headBudget -= line.text.size() + 2;
        if (headBudget < 0) {
            error = FetchError::HeadTooLarge;
            return false;
        }
        if (line.text.isEmpty())
            return true;
    }
}

FetchError readChunkedBody(ResponseReader& reader, qsizetype bodyLimit, QByteArray& body, qsizetype& headBudget,
                           Framing& framing)
{
    for (;;) {
        const ResponseReader::LineView sizeLine = reader.readLineView();
        if (sizeLine.status == ResponseReader::Status::Closed)
            return FetchError::ClosedInAnswer;
        if (sizeLine.status == ResponseReader::Status::LineTooLong)
            return FetchError::LineTooLong;
        // A size line that never comes ends the body as it stands, with no trailer to wait for; the rest may
        // still come, so the connection is out of step.
        if (sizeLine.status == ResponseReader::Status::TimedOut) {
            framing = Framing::CutShort;
            return FetchError::None;
        }
        const qsizetype size = parseChunkSize(sizeLine.text);
        if (size == 0)
            break;
        if (size == UnholdableChunk || size > bodyLimit - body.size())
            return FetchError::TooLarge;
        if (const auto status = reader.readBytes(size, body, bodyLimit); status != ResponseReader::Status::Complete)
            return status == ResponseReader::Status::Closed ? FetchError::ClosedInAnswer : toFetchError(status);
        if (const auto end = reader.readLineView(); end.status == ResponseReader::Status::Closed)
            return FetchError::ClosedInAnswer;
    }
    FetchError error = FetchError::None;
    if (!readTrailer(reader, headBudget, error))
        framing = Framing::OutOfStep;
    return error;
}

// The copies of Transfer-Encoding together are one list, as for Location and Connection.
bool isChunked(const HttpResponse& response)
{
    const QByteArrayList codings = response.headerCopies("Transfer-Encoding");
    return std::any_of(codings.begin(), codings.end(),
                       [](const QByteArray& value) { return value.contains("chunked"); });
}

FetchError readBody(ResponseReader& reader, const HttpResponse& response, qsizetype bodyLimit, QByteArray& body,
                    qsizetype& headBudget, Framing& framing)
{
    if (isChunked(response))
        return readChunkedBody(reader, bodyLimit, body, headBudget, framing);
    bool ok = false;
    const qint64 length = response.header("Content-Length").toLongLong(&ok);
    if (ok && length == 0)
        return FetchError::None;
    if (ok && length > 0) {
        if (length > bodyLimit)
            return FetchError::TooLarge;
        const auto status = reader.readBytes(qsizetype(length), body);
        // A body cut short by the peer's close keeps what arrived.
        return status == ResponseReader::Status::Closed ? FetchError::None : toFetchError(status);
    }
    const auto status = reader.readToClose(body, bodyLimit);
    return status == ResponseReader::Status::Closed ? FetchError::None : toFetchError(status);
}

// A body shown to its watcher while it is read; the watcher hears of its end however the reading ends, before the
// body can go.
class WatchedBody
{
public:
    WatchedBody(ResponseReader& reader, BodyWatcher* watcher)
        : m_reader(reader)
        , m_watcher(watcher)
    {
        m_reader.watchBodies(watcher);
    }
    ~WatchedBody()
    {
        m_reader.watchBodies(nullptr);
        if (m_watcher)
            m_watcher->ended();
    }
    WatchedBody(const WatchedBody&) = delete;
    WatchedBody& operator=(const WatchedBody&) = delete;

private:
    ResponseReader& m_reader;
    BodyWatcher* m_watcher;
};

FetchError judge(const HttpResponse& response)
{
    const int status = *response.status;
    const QByteArrayList locations = response.headerCopies("Location");
    const bool redirects =
        std::any_of(locations.begin(), locations.end(), [](const QByteArray& v) { return !v.isEmpty(); });
    if (redirects || (status >= 300 && status < 400 && status != 304))
        return FetchError::Redirect;
    return status >= 200 && status < 300 ? FetchError::None : FetchError::Status;
}

bool saysConnection(const HttpResponse& response, QByteArrayView option)
{
    const QByteArrayList values = response.headerCopies("Connection") + response.headerCopies("Proxy-Connection");
    return std::any_of(values.begin(), values.end(), [&](const QByteArray& value) {
        const QByteArrayList options = value.split(',');
        return std::any_of(options.begin(), options.end(), [&](const QByteArray& given) {
            return given.trimmed().compare(option, Qt::CaseInsensitive) == 0;
        });
    });
}

// An HTTP/1.0 server keeps a connection only where it says so (RFC 9112 section 9.3); kept anyway, the next
// request meets its close.
bool asksToClose(const HttpResponse& response)
{
    const bool oldVersion = response.result.statusLine.startsWith("HTTP/1.0");
    return saysConnection(response, "close") || (oldVersion && !saysConnection(response, "keep-alive"));
}

} // namespace

QByteArrayList HttpResponse::headerCopies(QByteArrayView name) const
{
    QByteArrayList values;
    for (const auto& [fieldName, value] : headers) {
        if (fieldName.compare(name, Qt::CaseInsensitive) == 0)
            values.append(value);
    }
    return values;
}

QByteArray HttpResponse::header(QByteArrayView name) const
{
    for (const auto& [fieldName, value] : headers) {
        if (fieldName.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

HttpResponse ReadResponse(ResponseReader& reader, qsizetype bodyLimit,
                          const std::function<void(const QList<HeaderField>&)>& onHeaders, BodyWatcher* watcher)
{
    HttpResponse response;
    qsizetype headBudget = MaxHeadBytes;
    do {
        response = {};
        if (const FetchError error = readHead(reader, response, headBudget); error != FetchError::None) {
            response.result.error = error;
            return response;
        }
        onHeaders(response.headers);
    } while (response.status == 100);

    response.result.status = *response.status;
    // A failing status is the outcome whatever its body holds: the body is not waited for, and the connection,
    // out of step without it, is not kept.
    response.result.error = judge(response);
    Framing framing = Framing::InStep;
    if (response.result.error == FetchError::None && response.status != 204) {
        QByteArray body;
        const WatchedBody watched(reader, watcher);
        if (const FetchError error = readBody(reader, response, bodyLimit, body, headBudget, framing);
            error != FetchError::None) {
            response.result.error = error;
            return response;
        }
        response.result.answer = std::move(body);
    }
    response.cutShort = framing == Framing::CutShort;
    response.keepConnection = response.result.error == FetchError::None && framing == Framing::InStep &&
                              !reader.peerClosed() && !asksToClose(response);
    return response;
}

} // namespace http
