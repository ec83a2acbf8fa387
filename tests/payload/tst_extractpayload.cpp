/*
 * Checks the decoding of a text held between two ^|^ markers, by fixed examples and by agreement
 * between several ways of doing the same work. The rows of extracts pin down what ExtractPayload
 * returns. Later tests take a single pass of DecodePayloadText, or ExtractPayload itself, as the
 * yardstick for decoding in two, part by part, or while the answer arrives. ReplaceSameLength is
 * tested alone first and then as the work that PayloadStream runs. Functions ending in _data fill
 * the rows that their namesakes fetch by column name.
 */
#include "payload/ExtractPayload.h"
#include "payload/PayloadStream.h"
#include "payload/PayloadText.h"
#include "payload/SameLengthReplace.h"

#include <QTest>

#include <algorithm>

using namespace payload;

class TestExtractPayload : public QObject
{
    Q_OBJECT
private slots:
    void extracts_data();
    void extracts();
    void replacesSameLength_data();
    void replacesSameLength();
    void decodesInPlaceAsIntoAnotherBuffer_data();
    void decodesInPlaceAsIntoAnotherBuffer();
    void decodesInTwoAsInOne_data();
    void decodesInTwoAsInOne();
    void decodesLargeTextsAsSmallOnes_data();
    void decodesLargeTextsAsSmallOnes();
    void decodesPartByPartAsWhole_data();
    void decodesPartByPartAsWhole();
    void decodesAsTheAnswerArrives_data();
    void decodesAsTheAnswerArrives();
};

void TestExtractPayload::extracts_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("payload");

    QTest::newRow("text between the markers") << QByteArray("xx^|^abc^|^yy") << QByteArray("abc");
    QTest::newRow("closing marker ends the answer") << QByteArray("^|^abc^|^") << QByteArray("abc");
    QTest::newRow("one character after the closing marker") << QByteArray("^|^abc^|^.") << QByteArray("abc");
    QTest::newRow("later markers are ignored") << QByteArray("^|^abc^|^^|^def^|^.") << QByteArray("abc");
    QTest::newRow("adjacent markers") << QByteArray("^|^^|^.") << QByteArray();
    QTest::newRow("no marker") << QByteArray("abc") << QByteArray();
    QTest::newRow("opening marker only") << QByteArray("^|^abc") << QByteArray();
    QTest::newRow("marker at the end only") << QByteArray("abc^|^") << QByteArray();
    QTest::newRow("empty answer") << QByteArray() << QByteArray();
    // The opening marker takes bytes 0 to 2, and its last caret is not used again for a second
    // marker at bytes 2 to 4, so the text starts at byte 3 with |^abc.
    QTest::newRow("overlapping marker characters") << QByteArray("^|^|^abc^|^.") << QByteArray("|^abc");
    QTest::newRow("entities restored") << QByteArray("^|^&lt;b&gt;x&lt;/b&gt;^|^.") << QByteArray("<b>x</b>");
    QTest::newRow("quotes restored") << QByteArray("^|^&quot;a&quot;^|^.") << QByteArray("\"a\"");
    QTest::newRow("other entities stay") << QByteArray("^|^&amp;lt; &#60; &LT; &apos;^|^.")
                                         << QByteArray("&amp;lt; &#60; &LT; &apos;");
    QTest::newRow("replacements are not searched again")
        << QByteArray("^|^&lt;quot;&gt;gt;^|^.") << QByteArray("<quot;>gt;");
    QTest::newRow("entity cut short by the marker") << QByteArray("^|^a&lt^|^.") << QByteArray("a&lt");
    QTest::newRow("ampersand before an entity")
        << QByteArray("^|^&&lt;&\xE4\xB8\xAD&gt;^|^.") << QByteArray("&<&\xE4\xB8\xAD>");
    QTest::newRow("three-byte character") << QByteArray("^|^\xE4\xB8\xAD^|^.") << QByteArray("\xE4\xB8\xAD");
    // The low bits are taken as they are, with no demand for the shortest form: C1 gives 1 and 81
    // gives 1, so 1 * 64 + 1 = 65, the letter A.
    QTest::newRow("overlong form accepted") << QByteArray("^|^\xC1\x81^|^.") << QByteArray("A");
    // C0 A6 decodes to 0x26, an ampersand, but entities are recognised in the bytes as they come,
    // not in the decoded characters, so the result keeps all four characters.
    QTest::newRow("an entity whose & is overlong stays as it is")
        << QByteArray("^|^\xC0\xA6lt;^|^.") << QByteArray("&lt;");
    QTest::newRow("an entity whose letter is overlong stays as it is")
        << QByteArray("^|^&\xC1\xACt;^|^.") << QByteArray("&lt;");
    // The length is given because a C string would end at the NUL and leave just the a.
    QTest::newRow("overlong three-byte NUL") << QByteArray("^|^a\xE0\x80\x80z^|^.") << QByteArray("a\0z", 3);
    // 85 is read like a two-byte lead: its low five bits give 5, and 5 * 64 + 0 = 320 is U+0140,
    // written C5 80.
    QTest::newRow("continuation byte as lead byte") << QByteArray("^|^\x85\x80^|^.") << QByteArray("\xC5\x80");
    QTest::newRow("bad continuation empties the payload") << QByteArray("^|^\xC3(^|^.") << QByteArray();
    // The marker's caret stands where the third byte should be. It is no continuation byte, so the
    // whole payload is dropped, not just the character.
    QTest::newRow("sequence cut by the closing marker") << QByteArray("^|^\xE4\xB8^|^.") << QByteArray();
    QTest::newRow("four-byte character") << QByteArray("^|^\xF0\x9F\x98\x80!^|^.") << QByteArray("\xF0\x9F\x98\x80!");
    // The fourth byte is no continuation, so F0 9F 98 is read as a three-byte form: 0 * 4096 + 31
    // * 64 + 24 = 2008, or U+07D8, written DF 98. The bracket then follows as itself.
    QTest::newRow("four-byte lead cut short reads as three bytes")
        << QByteArray("^|^\xF0\x9F\x98(^|^.") << QByteArray("\xDF\x98(");
    // The four bytes would give U+110000. Read as three, F4 90 80 is used up, and the 80 left over
    // becomes a lead byte with the marker's caret in place of its continuation, which empties the
    // payload.
    QTest::newRow("beyond U+10FFFF reads as three bytes plus one too few")
        << QByteArray("^|^\xF4\x90\x80\x80^|^.") << QByteArray();
    // The halves are D83D and DE00, and 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, which is written
    // as one four-byte character.
    QTest::newRow("surrogates encoded one by one form their pair")
        << QByteArray("^|^\xED\xA0\xBD\xED\xB8\x80^|^.") << QByteArray("\xF0\x9F\x98\x80");
    // A half without its partner becomes U+FFFD, and the text after it is kept.
    QTest::newRow("lone high surrogate") << QByteArray("^|^\xED\xA0\xBDx^|^.") << QByteArray("\xEF\xBF\xBDx");
    QTest::newRow("lone low surrogate") << QByteArray("^|^x\xED\xB8\x80^|^.") << QByteArray("x\xEF\xBF\xBD");
    QTest::newRow("high surrogate at the end") << QByteArray("^|^\xED\xA0\xBD^|^.") << QByteArray("\xEF\xBF\xBD");
    QTest::newRow("long ASCII run with a character inside")
        << QByteArray("^|^" + QByteArray(37, 'a') + "\xE4\xB8\xAD" + QByteArray(21, 'b') + "^|^.")
        << QByteArray(QByteArray(37, 'a') + "\xE4\xB8\xAD" + QByteArray(21, 'b'));
    // Entities at every place of a block, one running on into the next, among characters that pass whole.
    QTest::newRow("blocks of entities and characters")
        << "<t>^|^" + QByteArray("{&quot;t&quot;:&quot;\xE6\xB1\x9F&lt;\xC2\xB7&gt;&amp;&quot;}").repeated(7) + "^|^.."
        << QByteArray("{\"t\":\"\xE6\xB1\x9F<\xC2\xB7>&amp;\"}").repeated(7);
}

void TestExtractPayload::extracts()
{
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, payload);
    // Empty arrays compare equal even if one is null, so a missing marker, an undecodable text and
    // an empty payload look the same here.
    QCOMPARE(ExtractPayload(answer), payload);
}

void TestExtractPayload::replacesSameLength_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("shown");
    // Digits on either side do not shield an id: 9314159260 holds it from its second digit on.
    QTest::newRow("in an address and inside a longer number")
        << QByteArray("{\"click_url\":\"http://x/t?pid=mm_31415926_0_0\",\"n\":\"9314159260\"}")
        << QByteArray("{\"click_url\":\"http://x/t?pid=mm_27182818_0_0\",\"n\":\"9271828180\"}");
    QTest::newRow("back to back") << QByteArray("3141592631415926") << QByteArray("2718281827182818");
    QTest::newRow("absent") << QByteArray("{\"pid\":\"3141592\"}") << QByteArray("{\"pid\":\"3141592\"}");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    // The candidate at 0 fails at its seventh digit, 3 where 2 is wanted, and the real id starts
    // at 6, so the search must not skip past digits it has already compared.
    QTest::newRow("overlapping candidates") << QByteArray("31415931415926") << QByteArray("31415927182818");
    QTest::newRow("across the middle") << QByteArray("xxxxx31415926xxxxx") << QByteArray("xxxxx27182818xxxxx");
    // Ids at every offset of a block of sixteen, thirty-two or sixty-four, across block edges, and in the last bytes.
    for (int offset = 0; offset < 72; ++offset) {
        const QByteArray pad(offset, 'x');
        QTest::addRow("at offset %d", offset)
            << pad + "31415926" + pad + "31415926" << pad + "27182818" + pad + "27182818";
    }
}

void TestExtractPayload::replacesSameLength()
{
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, shown);
    // Whole, and as a text that grows, cut anywhere, ids across the cut among them.
    for (qsizetype cut = 0; cut <= payload.size(); ++cut) {
        QByteArray text = payload;
        // With cut 4 and an id at the start, 3141 lies in the first range and 5926 in the second,
        // so looking inside each range alone would leave the id as it was.
        ReplaceSameLength(text.data(), 0, cut, "31415926", "27182818");
        ReplaceSameLength(text.data(), cut, text.size(), "31415926", "27182818");
        QCOMPARE(text, shown);
    }
}

void TestExtractPayload::decodesInPlaceAsIntoAnotherBuffer_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("decoded");                                        // null: not decodable
    const QByteArray chinese = QByteArray("\xE6\xB1\x9F\xE5\x8D\x97").repeated(40); // 江南, 240 bytes
    QTest::newRow("Chinese across many blocks") << chinese + "^|^" << chinese;
    QTest::newRow("Chinese, then an entity") << chinese + "&lt;" + chinese + "^|^" << chinese + '<' + chinese;
    QTest::newRow("a character needing decoding after Chinese")
        << chinese + "\xC1\x81" + chinese + "^|^" << chinese + 'A' + chinese;
    QTest::newRow("a two-byte character among Chinese")
        << chinese + "\xC2\xB7" + chinese + "^|^" << chinese + "\xC2\xB7" + chinese;
    QTest::newRow("an emoji among Chinese")
        << chinese + "\xF0\x9F\x98\x80" + chinese + "^|^" << chinese + "\xF0\x9F\x98\x80" + chinese;
    // The literal is split so that the A stays a letter; written straight after \xB1 it would be
    // read as one more hex digit.
    QTest::newRow("a broken continuation among Chinese") << chinese +
                                                                "\xE6\xB1"
                                                                "A" +
                                                                chinese + "^|^"
                                                         << QByteArray();
    QTest::newRow("Chinese cut short at the end") << chinese + "\xE6\xB1" << QByteArray();
    const QByteArray fields = QByteArray("{&quot;\xE6\xB1\x9F&quot;:&lt;\xE5\x8D\x97&gt;&amp;x&},").repeated(12);
    QTest::newRow("entities among Chinese across many blocks")
        << fields + "^|^" << QByteArray("{\"\xE6\xB1\x9F\":<\xE5\x8D\x97>&amp;x&},").repeated(12);
}

void TestExtractPayload::decodesInPlaceAsIntoAnotherBuffer()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, decoded);
    // Both widths of block; every start within a block, with the output as far behind as an opening marker may
    // leave it, or a block or two.
    for (const BlockWidth width : {BlockWidth::Narrow, BlockWidth::Widest}) {
        for (qsizetype skip = 0; skip < 64; ++skip) {
            const QByteArray input = QByteArray(skip, 'a') + text;
            // Null stays null: with the skipped letters put in front, it would no longer stand for
            // a text that cannot be decoded.
            const QByteArray wanted = decoded.isNull() ? QByteArray() : QByteArray(skip, 'a') + decoded;
            for (const qsizetype behind : {0, 1, 3, 16, 31, 32, 40, 63, 64, 65, 128}) {
                QByteArray buffer = QByteArray(behind, '-') + input;
                // Input and output share one buffer, the output starting `behind` bytes earlier.
                // At 0 they start together, so the decoder must not write over bytes it has yet to
                // read, even when it handles them a block at a time.
                const qsizetype length =
                    DecodePayloadText(buffer.constData() + behind, input.size(), buffer.data(), width);
                // A negative length is how the decoder reports a text it cannot decode, and first
                // must not be given one.
                QCOMPARE(length < 0 ? QByteArray() : buffer.first(length), wanted);
            }
        }
    }
}

void TestExtractPayload::decodesInTwoAsInOne_data()
{
    QTest::addColumn<QByteArray>("text");
    const QByteArray plain = QByteArray("plain text ").repeated(10);
    const QByteArray chinese = QByteArray("\xE6\xB1\x9F\xE5\x8D\x97").repeated(20);
    const QByteArray fields = QByteArray("{&quot;\xE6\xB1\x9F&quot;:&lt;x&gt;},").repeated(8);
    QTest::newRow("the closing marker after the cut") << plain + fields + plain + "^|^";
    // Both halves hold a marker here and the first one counts, so the result is the single letter
    // x.
    QTest::newRow("the closing marker before the cut") << "x^|^" + plain + fields + plain + "^|^";
    QTest::newRow("no closing marker") << plain + fields + plain;
    // The marker in the second half must not hide the failure in the first.
    QTest::newRow("broken before the cut, a marker after") << "\xE6\xB1x" + plain + plain + "^|^";
    QTest::newRow("broken after the cut") << plain + plain + "\xE6\xB1x^|^";
    // 206 bytes in all, so the middle, 103, falls on the o of the entity at bytes 100 to 105.
    QTest::newRow("an entity across the middle") << QByteArray(100, 'a') + "&quot;" + QByteArray(97, 'b') + "^|^";
    // The surrogates stand 110 bytes of plain text apart with the middle between them, so they
    // must come out as two lone halves, not as a pair.
    QTest::newRow("a high surrogate waiting before plain text")
        << QByteArray(90, 'a') + "\xED\xA0\x80" + plain + "\xED\xB0\x80^|^";
    QTest::newRow("no place to cut") << "ab" + chinese + "^|^";
    // 199 bytes in all: the middle, 99, is the bar between the two carets.
    QTest::newRow("the marker split by the middle") << QByteArray(98, 'a') + "^|^" + QByteArray(98, 'b');
}

void TestExtractPayload::decodesInTwoAsInOne()
{
    QFETCH(QByteArray, text);
    // With the output as far behind as an opening marker leaves it, and without.
    for (const qsizetype behind : {0, 3}) {
        QByteArray one = QByteArray(behind, '-') + text;
        QByteArray two = one;
        const qsizetype oneLength = DecodePayloadText(one.constData() + behind, text.size(), one.data());
        const qsizetype twoLength = DecodePayloadTextInTwo(two.data() + behind, text.size(), two.data(), 0);
        QCOMPARE(twoLength, oneLength);
        // The lengths were compared above; a negative one counts as 0 here, since first does not
        // take it.
        QCOMPARE(two.first(std::max<qsizetype>(twoLength, 0)), one.first(std::max<qsizetype>(oneLength, 0)));
    }
}

// The answers the program meets: the text is cut in two at its own threshold, as large answers are, and read the same
// on either side of it, with an entity and a character across the middle.
void TestExtractPayload::decodesLargeTextsAsSmallOnes_data()
{
    QTest::addColumn<qsizetype>("size");
    constexpr qsizetype threshold = 4 * 1024 * 1024;
    QTest::newRow("just under the threshold") << threshold - 1;
    QTest::newRow("at the threshold") << threshold;
    QTest::newRow("just over the threshold") << threshold + 1;
}

void TestExtractPayload::decodesLargeTextsAsSmallOnes()
{
    QFETCH(qsizetype, size);
    const QByteArray unit = "{&quot;\xE6\xB1\x9F&quot;:&lt;x&gt;},";
    // Whole units of 28 bytes, made up to the exact length with the letter a, so that no entity or
    // character is cut at the end.
    const auto filler = [&](qsizetype length) {
        const QByteArray whole = unit.repeated(length / unit.size());
        return whole + QByteArray(length - whole.size(), 'a');
    };
    const QByteArray middle = "&quot;";
    // Puts the six bytes of the entity astride the middle: for a size of 4194304 it starts at
    // 2097149, and the middle, 2097152, is its fourth byte.
    const qsizetype before = size / 2 - middle.size() / 2;
    const QByteArray text = filler(before) + middle + filler(size - before - middle.size());
    const QByteArray answer = "<textarea>^|^" + text + "^|^</textarea>";
    QByteArray one = text + "^|^";
    const qsizetype oneLength = DecodePayloadText(one.constData(), one.size(), one.data());
    // The yardstick itself has to have decoded something: first needs a length that is not
    // negative, and an empty text would prove little.
    QVERIFY(oneLength > 0);
    QCOMPARE(ExtractPayload(answer), one.first(oneLength));
}

// Texts where a cut could fall inside a form: an entity, a marker, a character, a surrogate pair.
void TestExtractPayload::decodesPartByPartAsWhole_data()
{
    QTest::addColumn<QByteArray>("text");
    const QByteArray fields = QByteArray("{&quot;\xE6\xB1\x9F&quot;:&lt;x&gt;},").repeated(8);
    const QByteArray chinese = QByteArray("\xE6\xB1\x9F\xE5\x8D\x97").repeated(20);
    // Each unit holds a pair, D800 with DC00, and then a D800 followed by x, which has no partner.
    const QByteArray pairs = QByteArray("\xED\xA0\x80\xED\xB0\x80\xED\xA0\x80x").repeated(8);
    QTest::newRow("fields") << fields + "^|^";
    QTest::newRow("Chinese") << chinese + "^|^" + chinese;
    QTest::newRow("surrogates, paired and lone") << pairs + "\xED\xA0\x80^|^";
    // Near misses: neither ^^|& nor ^|a holds a marker. The last ^| and the first caret of the
    // ending do form one, so the text ends two bytes before the marker appended here.
    QTest::newRow("carets and ampersands") << QByteArray("a^^|&&quot;&lt^|").repeated(6) + "^|^";
    QTest::newRow("no closing marker") << fields + chinese;
    QTest::newRow("broken late") << fields + chinese + "\xE6\xB1x^|^";
}

// Cut wherever the cutting rule allows, part after part in place: as decoded whole.
void TestExtractPayload::decodesPartByPartAsWhole()
{
    QFETCH(QByteArray, text);
    QByteArray whole = text;
    const qsizetype wholeLength = DecodePayloadText(whole.constData(), whole.size(), whole.data());
    for (const qsizetype partSize : {6, 7, 9, 16, 33}) {
        QByteArray parts = text;
        qsizetype in = 0;
        qsizetype out = 0;
        // End means that a part was used up without meeting a marker, which is also the state that
        // lets the loop start.
        DecodedPart part{DecodedPart::Ending::End, 0};
        while (part.ending == DecodedPart::Ending::End && in < text.size()) {
            const qsizetype end = std::min(text.size(), in + partSize);
            // Getting `in` back means that there is no place to cut; used as it is, it would make
            // an empty part and the loop would not advance.
            qsizetype cut = LastCutBefore(parts.constData(), in, end);
            if (cut == in)
                cut = text.size(); // no place to cut: the rest in one
            // Just the two positions pass from part to part, so a form split by a cut could not be
            // put together again. The output must not overtake `in`, as the bytes from there on
            // are still to be read.
            part = DecodePayloadPart(parts.constData() + in, cut - in, parts.data() + out);
            in = cut;
            out += part.length;
        }
        // End after the last part means that no marker came, which counts as a failure just as a
        // broken text does.
        const qsizetype length = part.ending == DecodedPart::Ending::Marker ? out : -1;
        QCOMPARE(length, wholeLength);
        QCOMPARE(parts.first(std::max<qsizetype>(length, 0)), whole.first(std::max<qsizetype>(wholeLength, 0)));
    }
}

void TestExtractPayload::decodesAsTheAnswerArrives_data()
{
    QTest::addColumn<QByteArray>("answer");
    const QByteArray fields = QByteArray("{&quot;\xE6\xB1\x9F&quot;:&quot;mm_31415926_0&quot;},").repeated(40);
    QTest::newRow("a result text") << "<textarea>^|^" + fields + "^|^</textarea>";
    QTest::newRow("the opening marker late") << QByteArray(300, 'x') + "^|^" + fields + "^|^";
    QTest::newRow("no opening marker") << fields;
    QTest::newRow("no closing marker") << "^|^" + fields;
    // Earlier parts may have been through the work by the time the broken character comes, yet the
    // final text must be empty.
    QTest::newRow("broken") << "^|^" + fields + "\xE6x" + fields + "^|^";
}

// However the answer comes, the text and the ids rewritten are those of the whole answer, and the work is given
// every byte of a whole text once, in order.
void TestExtractPayload::decodesAsTheAnswerArrives()
{
    QFETCH(QByteArray, answer);
    QByteArray wanted = ExtractPayload(answer);
    ReplaceSameLength(wanted.data(), 0, wanted.size(), "31415926", "27182818");
    for (const qsizetype step : {1, 5, 64, 700}) {
        qsizetype given = 0;
        bool inOrder = true;
        // On the stream's thread, where no test macro may run.
        const auto work = [&](char* text, qsizetype from, qsizetype to) {
            // Each range has to start where the last one ended. Both variables are plain ones
            // written from the stream's thread, so the test reads them after finish has returned.
            inOrder = inOrder && from == given;
            given = to;
            // An id may lie across `from`, its first digits handed over with the range before.
            ReplaceSameLength(text, from, to, "31415926", "27182818");
        };
        PayloadStream stream(work, 0, 48);
        QByteArray arriving = answer;
        // The stream is told how many bytes there are so far, not how many are new. For an answer
        // of 1760 bytes and a step of 700 the calls give 700, 1400 and, after the loop, 1760.
        for (qsizetype size = step; size < arriving.size(); size += step)
            stream.arrived(arriving.data(), size);
        stream.arrived(arriving.data(), arriving.size());
        // The buffer is moved, not copied, so the bytes stay where the stream was told they are.
        const QByteArray text = stream.finish(std::move(arriving));
        QCOMPARE(text, wanted);
        QVERIFY(inOrder);
        if (!text.isEmpty()) // a text that fails late was partly given
            QCOMPARE(given, text.size());
    }
}

QTEST_GUILESS_MAIN(TestExtractPayload)
#include "tst_extractpayload.moc"
