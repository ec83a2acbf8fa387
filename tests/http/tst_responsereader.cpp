/*
 * Feeds canned HTTP responses to ResponseReader and ReadResponse and checks the error, the answer
 * and whether the connection may be kept. A list of byte pieces goes into a BufferByteSource, a
 * ResponseReader with a time limit sits on top of it, and ReadResponse pulls one response through
 * that reader. The wait value given to the source decides whether the bytes are followed by a
 * close or by silence, and many expectations turn on that difference. Single responses run through
 * one table, while cases that need a second response, timing or counters build their own source
 * and reader.
 */
#include "BufferByteSource.h"

#include "http/HttpResponse.h"

#include <QTest>

using namespace http;
using Wait = ByteSource::Wait;

// QTest::addColumn and QFETCH carry values through Qt's meta-type system. The macro has to stand
// outside any namespace, so both types are named in full here.
Q_DECLARE_METATYPE(http::FetchError)
Q_DECLARE_METATYPE(http::ByteSource::Wait)

namespace {

// The rows on body limits are written against this number: a length of 1001, a body of 1001 bytes,
// and a chunk of 3e8 (1000) bytes followed by one more. Change them together.
constexpr qsizetype SmallBodyLimit = 1000;

// Builds a new source and reader for each call, so no bytes carry over between cases. Cookie
// values are collected only when the caller passes a list.
HttpResponse readFrom(const QList<QByteArray>& pieces, Wait atEnd, QList<QByteArray>* cookieLines = nullptr)
{
    BufferByteSource source(pieces, atEnd);
    ResponseReader reader(source, std::chrono::milliseconds(10000));
    return ReadResponse(reader, SmallBodyLimit, [&](const QList<HeaderField>& headers) {
        for (const auto& [name, value] : headers) {
            // Header names are compared in lower case because HTTP ignores their case. The prefix
            // match also takes "set-cookie2", which seesCookiesOfEveryBlock relies on.
            if (cookieLines && name.toLower().startsWith("set-cookie"))
                cookieLines->append(value);
        }
    });
}

} // namespace

// Qt Test runs the private slots as test functions. readsResponses_data is the exception: it is
// matched by its name and supplies the rows for readsResponses.
class TestResponseReader : public QObject
{
    Q_OBJECT
private slots:
    void readsResponses_data();
    void readsResponses();
    void seesCookiesOfEveryBlock();
    void readsBodyInPieces();
    void readsTheNextResponseAfterATrailer();
    void givesATrailerOneReadLimit();
    void growsAChunkedBodyByHalves();
    void readsSmallChunksInLargeReads();
};

// Values are streamed in the order of the columns, and their types must match the columns exactly,
// which is why bare literals are wrapped in QByteArray. The + binds tighter than <<, so joined
// bytes still form one value.
void TestResponseReader::readsResponses_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Wait>("atEnd");
    QTest::addColumn<FetchError>("error");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("keep");

    // Holds the status line alone. A row adds its own header lines and the blank line that ends
    // the head.
    const QByteArray ok = "HTTP/1.1 200 OK\r\n";
    const QByteArray silent = "";
    // Statuses
    QTest::newRow("200 with length") << ok + "Content-Length: 3\r\n\r\nabc" << Wait::TimedOut << FetchError::None
                                     << QByteArray("abc") << true;
    QTest::newRow("other 2xx") << QByteArray("HTTP/1.1 203 X\r\nContent-Length: 1\r\n\r\na") << Wait::TimedOut
                               << FetchError::None << QByteArray("a") << true;
    // No length is given and the source falls silent, so an attempt to read a body up to a close
    // would end in TimedOut instead of None.
    QTest::newRow("204 reads no body") << QByteArray("HTTP/1.1 204 No Content\r\nServer: x\r\n\r\n") << Wait::TimedOut
                                       << FetchError::None << QByteArray() << true;
    QTest::newRow("100 then 200") << QByteArray("HTTP/1.1 100 Continue\r\n\r\n") + ok + "Content-Length: 2\r\n\r\nhi"
                                  << Wait::TimedOut << FetchError::None << QByteArray("hi") << true;
    QTest::newRow("302 is not followed") << QByteArray(
                                                "HTTP/1.1 302 Found\r\nLocation: /x\r\nContent-Length: 0\r\n\r\n")
                                         << Wait::TimedOut << FetchError::Redirect << QByteArray() << false;
    // A Location with a value makes a redirect even under status 200; the next row shows that an
    // empty one does not.
    QTest::newRow("200 with a Location") << ok + "Location: /x\r\nContent-Length: 1\r\n\r\na" << Wait::TimedOut
                                         << FetchError::Redirect << QByteArray() << false;
    QTest::newRow("200 with an empty Location") << ok + "Location:\r\nContent-Length: 1\r\n\r\na" << Wait::TimedOut
                                                << FetchError::None << QByteArray("a") << true;
    QTest::newRow("304 fails") << QByteArray("HTTP/1.1 304 Not Modified\r\nContent-Length: 0\r\n\r\n") << Wait::TimedOut
                               << FetchError::Status << QByteArray() << false;
    // The head announces four bytes that never come. Waiting for them would give TimedOut, so
    // Status shows that the failure is settled from the head.
    QTest::newRow("404 fails without waiting for its body")
        << QByteArray("HTTP/1.1 404 Nope\r\nContent-Length: 4\r\n\r\n") << Wait::TimedOut << FetchError::Status
        << QByteArray() << false;
    QTest::newRow("404 without length fails without waiting for a close")
        << QByteArray("HTTP/1.1 404 Nope\r\n\r\nnot found") << Wait::TimedOut << FetchError::Status << QByteArray()
        << false;
    // 101 is a 1xx status too, yet it is not skipped as an interim block the way 100 is.
    QTest::newRow("101 fails") << QByteArray("HTTP/1.1 101 Switching\r\nContent-Length: 0\r\n\r\n") << Wait::TimedOut
                               << FetchError::Status << QByteArray() << false;
    QTest::newRow("status that is not a number") << QByteArray("HTTP/1.1 OK\r\nContent-Length: 0\r\n\r\n")
                                                 << Wait::TimedOut << FetchError::NoStatus << QByteArray() << false;
    QTest::newRow("no status line in time")
        << silent << Wait::TimedOut << FetchError::TimedOut << QByteArray() << false;
    // Only the status line has arrived, so the close is an error. In the next row one header line
    // is complete, and the same close merely ends the head: the result is None with an empty
    // answer, as none of the five bytes came.
    QTest::newRow("closed before the first header line")
        << ok << Wait::Closed << FetchError::Closed << QByteArray() << false;
    QTest::newRow("closed after the first header line") << ok + "Content-Length: 5\r\n"
                                                        << Wait::Closed << FetchError::None << QByteArray() << false;
    QTest::newRow("status line too long") << QByteArray("HTTP/1.1 200 ") + QByteArray(20000, 'x') + "\r\n\r\n"
                                          << Wait::TimedOut << FetchError::LineTooLong << QByteArray() << false;
    // "X: " and 16382 characters make a line of 16385, one too many. The next row has 16384 before
    // its line end and passes, so the two rows pin the limit from both sides.
    QTest::newRow("header line too long") << ok + "X: " + QByteArray(16382, 'x') + "\r\n\r\n"
                                          << Wait::TimedOut << FetchError::LineTooLong << QByteArray() << false;
    QTest::newRow("header line at the limit") << ok + "X: " + QByteArray(16381, 'x') + "\r\nContent-Length: 0\r\n\r\n"
                                              << Wait::TimedOut << FetchError::None << QByteArray() << true;
    QTest::newRow("bare LF line ends") << QByteArray("HTTP/1.1 200 OK\nContent-Length: 1\n\nz") << Wait::TimedOut
                                       << FetchError::None << QByteArray("z") << true;
    // Bodies
    QTest::newRow("length cut short by close keeps what arrived")
        << ok + "Content-Length: 10\r\n\r\nabcdef" << Wait::Closed << FetchError::None << QByteArray("abcdef") << false;
    // Same bytes as the row before, but silence instead of a close: what arrived is dropped and
    // the error is TimedOut.
    QTest::newRow("length cut short by silence fails")
        << ok + "Content-Length: 10\r\n\r\nabcdef" << Wait::TimedOut << FetchError::TimedOut << QByteArray() << false;
    // The bytes after the head are not part of the answer, and they do not stop the connection
    // from being kept.
    QTest::newRow("zero length") << ok + "Content-Length: 0\r\n\r\nextra" << Wait::TimedOut << FetchError::None
                                 << QByteArray() << true;
    QTest::newRow("read to close") << ok + "\r\nall of it" << Wait::Closed << FetchError::None
                                   << QByteArray("all of it") << false;
    QTest::newRow("read to close, then silence")
        << ok + "\r\nall of it" << Wait::TimedOut << FetchError::TimedOut << QByteArray() << false;
    // A length that is negative, or not wholly a number as in the next row, counts as no length,
    // so the body runs to the close and the connection ends with it.
    QTest::newRow("negative length reads to close")
        << ok + "Content-Length: -4\r\n\r\nabc" << Wait::Closed << FetchError::None << QByteArray("abc") << false;
    QTest::newRow("unreadable length reads to close")
        << ok + "Content-Length: 3x\r\n\r\nabcd" << Wait::Closed << FetchError::None << QByteArray("abcd") << false;
    // Sizes are hexadecimal: "A ext" announces ten bytes, and the text after the space is ignored.
    QTest::newRow("chunked") << ok + "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\nA ext\r\n0123456789\r\n0\r\n\r\n"
                             << Wait::TimedOut << FetchError::None << QByteArray("abc0123456789") << true;
    // With the capital C the coding is not recognised, so the chunk framing itself comes back as
    // part of a body read to the close.
    QTest::newRow("chunked matched case-sensitively")
        << ok + "Transfer-Encoding: Chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n"
        << Wait::Closed << FetchError::None << QByteArray("3\r\nabc\r\n0\r\n\r\n") << false;
    QTest::newRow("unreadable chunk size ends the body")
        << ok + "Transfer-Encoding: chunked\r\n\r\n2\r\nab\r\nzz\r\n\r\n"
        << Wait::TimedOut << FetchError::None << QByteArray("ab") << true;
    // Silence where a size line is due keeps the "ab" already read. A close at the same point, two
    // rows further on, fails with ClosedInAnswer and gives no answer.
    QTest::newRow("silent chunk size line ends the body, and the connection")
        << ok + "Transfer-Encoding: chunked\r\n\r\n2\r\nab\r\n"
        << Wait::TimedOut << FetchError::None << QByteArray("ab") << false;
    QTest::newRow("close inside a chunk fails") << ok + "Transfer-Encoding: chunked\r\n\r\n5\r\nab" << Wait::Closed
                                                << FetchError::ClosedInAnswer << QByteArray() << false;
    QTest::newRow("close before a chunk size fails")
        << ok + "Transfer-Encoding: chunked\r\n\r\n2\r\nab\r\n"
        << Wait::Closed << FetchError::ClosedInAnswer << QByteArray() << false;
    // Going by the length of 1 would give "a"; the chunks give "ab".
    QTest::newRow("chunks may win over a length")
        << ok + "Content-Length: 1\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n0\r\n\r\n"
        << Wait::TimedOut << FetchError::None << QByteArray("ab") << true;
    // Seventeen digits, but the value is 2. A check that counts digits instead of looking at the
    // value would refuse this.
    QTest::newRow("chunk size with leading zeros")
        << ok + "Transfer-Encoding: chunked\r\n\r\n" + QByteArray(16, '0') + "2\r\nab\r\n0\r\n\r\n"
        << Wait::TimedOut << FetchError::None << QByteArray("ab") << true;
    // A 1 with sixteen zeros is 2 to the power of 64 in hexadecimal, one more than 64 bits can
    // hold. It has to end as TooLarge, not wrap to 0 and pass for the last chunk, nor end the body
    // as an unreadable size does.
    QTest::newRow("a chunk size too large to hold is over the limit")
        << ok + "Transfer-Encoding: chunked\r\n\r\n2\r\nab\r\n1" + QByteArray(16, '0') + "\r\nxy\r\n0\r\n\r\n"
        << Wait::TimedOut << FetchError::TooLarge << QByteArray() << false;
    // The extension would be ignored, but its length still counts towards the line limit.
    QTest::newRow("a chunk size line over the line limit cannot be read")
        << ok + "Transfer-Encoding: chunked\r\n\r\n2;" + QByteArray(20000, 'x') + "\r\nab\r\n0\r\n\r\n"
        << Wait::TimedOut << FetchError::LineTooLong << QByteArray() << false;
    QTest::newRow("chunk extensions after \";\" are ignored")
        << ok + "Transfer-Encoding: chunked\r\n\r\n4;name=value\r\nabcd\r\n2;a;b=\"c d\"\r\nef\r\n0;x=y\r\n\r\n"
        << Wait::TimedOut << FetchError::None << QByteArray("abcdef") << true;
    QTest::newRow("a trailer section of several lines")
        << ok + "Transfer-Encoding: chunked\r\n\r\n2\r\nab\r\n0\r\nX-A: 1\r\nX-B: 2\r\n\r\n"
        << Wait::TimedOut << FetchError::None << QByteArray("ab") << true;
    // The body is complete, so the answer stands. The blank line that ends the trailer never came,
    // and later bytes could be taken for the start of the next response, so the connection is not
    // kept.
    QTest::newRow("a trailer section that never ends drops the connection")
        << ok + "Transfer-Encoding: chunked\r\n\r\n2\r\nab\r\n0\r\nX-A: 1\r\n"
        << Wait::TimedOut << FetchError::None << QByteArray("ab") << false;
    // 40000 lines of 28 bytes make 1120000 bytes, which is over the limit on the head. Unlike a
    // trailer that falls silent, this one costs the answer too.
    QTest::newRow("a trailer section over the head limit")
        << ok + "Transfer-Encoding: chunked\r\n\r\n2\r\nab\r\n0\r\n" +
               QByteArray("X-Filler: 0123456789abcdef\r\n").repeated(40000)
        << Wait::TimedOut << FetchError::HeadTooLarge << QByteArray() << false;
    // Header lines that start with white space name no header
    QTest::newRow("indented Content-Length sets no length")
        << ok + "Server: x\r\n Content-Length: 3\r\n\r\nabcdef" << Wait::Closed << FetchError::None
        << QByteArray("abcdef") << false;
    QTest::newRow("indented Location is no redirect") << ok + "\tLocation: /x\r\nContent-Length: 1\r\n\r\na"
                                                      << Wait::TimedOut << FetchError::None << QByteArray("a") << true;
    // Headers that count in any copy
    QTest::newRow("Location in a second copy") << ok + "Location:\r\nLocation: /x\r\nContent-Length: 0\r\n\r\n"
                                               << Wait::TimedOut << FetchError::Redirect << QByteArray() << false;
    QTest::newRow("chunked in a second Transfer-Encoding copy")
        << ok + "Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n0\r\n\r\n"
        << Wait::TimedOut << FetchError::None << QByteArray("ab") << true;
    QTest::newRow("close in a second Connection copy")
        << ok + "Connection: keep-alive\r\nConnection: close\r\nContent-Length: 1\r\n\r\na" << Wait::TimedOut
        << FetchError::None << QByteArray("a") << false;
    // Limits and the connection
    QTest::newRow("endless interim blocks") << QByteArray("HTTP/1.1 100 Continue\r\n\r\n").repeated(60000)
                                            << Wait::TimedOut << FetchError::HeadTooLarge << QByteArray() << false;
    QTest::newRow("endless header lines") << ok + QByteArray("X-Filler: 0123456789abcdef\r\n").repeated(40000)
                                          << Wait::TimedOut << FetchError::HeadTooLarge << QByteArray() << false;
    // No body byte follows, so TooLarge must come from the announced length; waiting for the body
    // would give TimedOut.
    QTest::newRow("length over the limit fails at once")
        << ok + "Content-Length: 1001\r\n\r\n"
        << Wait::TimedOut << FetchError::TooLarge << QByteArray() << false;
    QTest::newRow("read to close over the limit")
        << ok + "\r\n" + QByteArray(1001, 'x') << Wait::Closed << FetchError::TooLarge << QByteArray() << false;
    // 3e8 is 1000, which uses up the limit. The following size of 1 is refused on its size line,
    // as its data never arrives.
    QTest::newRow("chunks over the limit")
        << ok + "Transfer-Encoding: chunked\r\n\r\n3e8\r\n" + QByteArray(1000, 'x') + "\r\n1\r\n"
        << Wait::TimedOut << FetchError::TooLarge << QByteArray() << false;
    // The value has extra spaces around it and mixed case, so it must be trimmed and compared
    // without regard to case.
    QTest::newRow("Connection: close") << ok + "Connection:  ClOsE \r\nContent-Length: 1\r\n\r\na" << Wait::TimedOut
                                       << FetchError::None << QByteArray("a") << false;
    QTest::newRow("Proxy-Connection: close") << ok + "proxy-connection: close\r\nContent-Length: 1\r\n\r\na"
                                             << Wait::TimedOut << FetchError::None << QByteArray("a") << false;
    // HTTP/1.0 closes by default, where 1.1 keeps the connection; the next row shows that
    // Keep-Alive reverses this.
    QTest::newRow("HTTP/1.0 ends the connection") << QByteArray("HTTP/1.0 200 OK\r\nContent-Length: 1\r\n\r\na")
                                                  << Wait::TimedOut << FetchError::None << QByteArray("a") << false;
    QTest::newRow("HTTP/1.0 with keep-alive keeps it")
        << QByteArray("HTTP/1.0 200 OK\r\nConnection: Keep-Alive\r\nContent-Length: 1\r\n\r\na") << Wait::TimedOut
        << FetchError::None << QByteArray("a") << true;
    QTest::newRow("close in a list of connection options")
        << ok + "Connection: keep-alive, close\r\nContent-Length: 1\r\n\r\na" << Wait::TimedOut << FetchError::None
        << QByteArray("a") << false;
}

// Runs once for each row, with the whole response as a single piece. A failed QCOMPARE returns at
// once, so a wrong error hides the two later checks.
void TestResponseReader::readsResponses()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Wait, atEnd);
    QFETCH(FetchError, error);
    QFETCH(QByteArray, answer);
    QFETCH(bool, keep);

    const HttpResponse response = readFrom({bytes}, atEnd);
    QCOMPARE(response.result.error, error);
    QCOMPARE(response.result.answer, answer);
    QCOMPARE(response.keepConnection, keep);
}

// The header callback must run for the interim block and also for a final block whose status
// fails, or one of the two cookies would be lost.
void TestResponseReader::seesCookiesOfEveryBlock()
{
    QList<QByteArray> cookies;
    // The two literals have no comma between them, so they join into one piece that holds both
    // blocks.
    const HttpResponse response = readFrom({"HTTP/1.1 100 Continue\r\nSet-Cookie: a=1\r\n\r\n"
                                            "HTTP/1.1 500 Oops\r\nset-cookie2: b=2\r\nContent-Length: 0\r\n\r\n"},
                                           Wait::TimedOut, &cookies);
    QCOMPARE(response.result.error, FetchError::Status);
    QCOMPARE(cookies, (QList<QByteArray>{"a=1", "b=2"}));
}

// The cuts fall inside the status code, between CR and LF, inside chunk data and inside a chunk
// size. The size split into "1" and "0" is hexadecimal 10, so sixteen bytes: fifteen "e" and one
// "f".
void TestResponseReader::readsBodyInPieces()
{
    // Lines and lengths split across waits, and bytes of a body arriving with the head.
    const HttpResponse response = readFrom({"HTTP/1.1 2", "00 OK\r", "\nTransfer-Encoding: chunked\r\n\r\n4\r\nab",
                                            "cd\r", "\n1", "0\r\n", QByteArray(15, 'e') + "f\r\n0\r\n\r\n"},
                                           Wait::TimedOut);
    QCOMPARE(response.result.error, FetchError::None);
    QCOMPARE(response.result.answer, QByteArray("abcd" + QByteArray(15, 'e') + "f"));
}

void TestResponseReader::readsTheNextResponseAfterATrailer()
{
    // A trailer whose lines arrive late and in pieces is read to its end, so the next response on the kept
    // connection starts with its own status line.
    BufferByteSource source({"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n0\r\n", "X-A",
                             ": 1\r\nX-B: 2\r", "\n", "\r\n", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\ncd"},
                            Wait::TimedOut);
    // Both responses go through this one reader, since it may already hold bytes from beyond the
    // first response. A new reader for the second call could lose them.
    ResponseReader reader(source, std::chrono::milliseconds(10000));
    const auto ignore = [](const QList<HeaderField>&) {};
    const HttpResponse first = ReadResponse(reader, SmallBodyLimit, ignore);
    QCOMPARE(first.result.answer, QByteArray("ab"));
    QVERIFY(first.keepConnection);
    const HttpResponse second = ReadResponse(reader, SmallBodyLimit, ignore);
    QCOMPARE(second.result.error, FetchError::None);
    QCOMPARE(second.result.answer, QByteArray("cd"));
}

// Five lines and the blank line at 60 ms apiece take about 360 ms, against a limit of 150 ms. A
// limit that started again with each line would never run out, and the connection would be kept.
// The body was complete before the trailer, so its answer survives.
void TestResponseReader::givesATrailerOneReadLimit()
{
    // Each trailer line comes well within the read limit, the section as a whole does not.
    const QList<QByteArray> pieces{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n0\r\n",
                                   "X-A: 1\r\n",
                                   "X-B: 2\r\n",
                                   "X-C: 3\r\n",
                                   "X-D: 4\r\n",
                                   "X-E: 5\r\n",
                                   "\r\n"};
    BufferByteSource source(pieces, Wait::TimedOut, std::chrono::milliseconds(60));
    ResponseReader reader(source, std::chrono::milliseconds(150));
    const HttpResponse response = ReadResponse(reader, SmallBodyLimit, [](const QList<HeaderField>&) {});
    QCOMPARE(response.result.error, FetchError::None);
    QCOMPARE(response.result.answer, QByteArray("ab"));
    QVERIFY(!response.keepConnection);
}

// Works on the reader directly, without ReadResponse and its body limit, so that the capacity can
// be watched after each chunk. The body comes to 4096 * 2048 bytes, which is 8 MiB.
void TestResponseReader::growsAChunkedBodyByHalves()
{
    // A body that grows by each chunk alone is copied whole for every chunk.
    const qsizetype chunk = 4096;
    const qsizetype count = 2048;
    const QByteArray oneChunk = "1000\r\n" + QByteArray(chunk, 'x') + "\r\n";
    BufferByteSource source({oneChunk.repeated(count) + "0\r\n\r\n"}, Wait::TimedOut);
    ResponseReader reader(source, std::chrono::milliseconds(10000));
    QByteArray body;
    int growths = 0;
    for (;;) {
        // The line is the chunk size, "1000" in hexadecimal for 4096. If the reader failed here,
        // the checks below would end the test, so the loop cannot run on.
        const ResponseReader::Line size = reader.readLine();
        if (size.text == "0")
            break;
        const qsizetype before = body.capacity();
        // readBytes adds to what body already holds, so body must stay the same object over the
        // whole loop.
        QCOMPARE(reader.readBytes(chunk, body), ResponseReader::Status::Complete);
        growths += before != body.capacity();
        // Takes the line end that follows the chunk data. Without this call the next readLine
        // would return that empty line instead of a size.
        QCOMPARE(reader.readLine().text, QByteArray());
    }
    QCOMPARE(body.size(), chunk * count);
    // From 4 KiB to 8 MiB is a factor of 2048, which takes about 19 steps of one half. Growth by
    // single chunks would come near 2048 steps, so 40 separates the two clearly.
    QVERIFY2(growths < 40, qPrintable(QStringLiteral("the body grew %1 times").arg(growths)));
}

// One read for every 64 KiB would come to more than 128 and one for every chunk to 2048. To stay
// within 40, a read has to bring in about 210 KB on average.
void TestResponseReader::readsSmallChunksInLargeReads()
{
    // Each read costs a call into the system: 8 MiB in chunks of 4 KiB should take a few dozen, as the same body
    // with its length does, not one for every 64 KiB, nor one more for the end of each chunk a read cuts.
    const QByteArray oneChunk = "1000\r\n" + QByteArray(4096, 'x') + "\r\n";
    const QByteArray head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    BufferByteSource source({head + oneChunk.repeated(2048) + "0\r\n\r\n"}, Wait::TimedOut);
    source.readOnlyRoom(64 * 1024);
    ResponseReader reader(source, std::chrono::milliseconds(10000));
    // The limit is 16 MiB because the 8 MiB body would fail as TooLarge under SmallBodyLimit.
    const HttpResponse response = ReadResponse(reader, 16 * 1024 * 1024, [](const QList<HeaderField>&) {});
    QCOMPARE(response.result.error, FetchError::None);
    QCOMPARE(response.result.answer, QByteArray(4096 * 2048, 'x'));
    QVERIFY2(source.reads() <= 40, qPrintable(QStringLiteral("%1 reads").arg(source.reads())));
}

// Starts the tests with a QCoreApplication, so no display is needed. The .moc include below is
// required because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestResponseReader)
#include "tst_responsereader.moc"
