/*
 * Walks the icon's directory and, for each entry, the start of the bitmap it points to, comparing
 * both with the expected side length and failing at the first difference.
 */
#include <QDataStream>
#include <QFile>
#include <QTest>

// The Windows icon: 128, 64, 48, 32 and 16 px, each a 32-bit bitmap with alpha, none stored as PNG.
class TestIcon : public QObject
{
    Q_OBJECT
private slots:
    void holdsFiveBitmaps();
};

void TestIcon::holdsFiveBitmaps()
{
    QFile file(QStringLiteral(ICO_FILE));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QDataStream in(bytes);
    // QDataStream reads big-endian unless told otherwise, while the icon format stores its numbers
    // low byte first.
    in.setByteOrder(QDataStream::LittleEndian);
    quint16 reserved, type, count;
    in >> reserved >> type >> count;
    QCOMPARE(type, quint16(1));
    QCOMPARE(count, quint16(5));
    // The order counts: entries are compared one after another as they stand in the file.
    const int sides[] = {128, 64, 48, 32, 16};
    for (const int side : sides) {
        quint8 width, height, colours, zero;
        quint16 planes, bits;
        quint32 size, offset;
        in >> width >> height >> colours >> zero >> planes >> bits >> size >> offset;
        QCOMPARE(int(width), side);
        QCOMPARE(int(height), side);
        QCOMPARE(bits, quint16(32));
        QVERIFY(qsizetype(offset + size) <= bytes.size());
        QVERIFY(!bytes.mid(offset, 8).startsWith("\x89PNG"));
        // A stream of its own, because `in` has to stay in the directory, where the entries follow
        // one another without a gap.
        QDataStream header(bytes.mid(offset, 16));
        header.setByteOrder(QDataStream::LittleEndian);
        quint32 headerSize;
        qint32 bitmapWidth, bitmapHeight;
        header >> headerSize >> bitmapWidth >> bitmapHeight;
        QCOMPARE(headerSize, quint32(40));
        QCOMPARE(bitmapWidth, side);
        QCOMPARE(bitmapHeight, 2 * side); // colour rows and mask rows
    }
}

QTEST_GUILESS_MAIN(TestIcon)
#include "tst_icon.moc"
