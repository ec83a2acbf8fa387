/*
 * Writes the icon directory first and the bitmaps after it, in the same order. Each directory
 * entry holds the size and offset of its bitmap, worked out before any pixel is written, so
 * imageBytes must match what writeBitmap puts out byte for byte.
 */
#include "IcoFile.h"

#include <QDataStream>
#include <QFile>

namespace {

constexpr quint32 BitmapHeaderSize = 40;

qint64 maskRowBytes(int width)
{
    // A width of 48 needs 6 bytes of bits but takes (79 / 32) * 4 = 8.
    return ((width + 31) / 32) * 4; // one bit a pixel, rows padded to 32 bits
}

qint64 imageBytes(const QImage& image)
{
    // For 16 x 16: 40 + 1024 + 4 * 16 = 1128 bytes.
    return BitmapHeaderSize + qint64(image.width()) * image.height() * 4 + maskRowBytes(image.width()) * image.height();
}

void writeBitmap(QDataStream& out, const QImage& source)
{
    // Fixes the layout that the QRgb casts below rely on, with colours not premultiplied.
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    // BITMAPINFOHEADER: the height counts the colour rows and the mask rows.
    out << BitmapHeaderSize << qint32(image.width()) << qint32(image.height() * 2) << quint16(1) << quint16(32)
        << quint32(0) << quint32(0) << qint32(0) << qint32(0) << quint32(0) << quint32(0);
    // Rows go bottom first, as a positive height means in a bitmap.
    for (int y = image.height() - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            out << quint8(qBlue(row[x])) << quint8(qGreen(row[x])) << quint8(qRed(row[x])) << quint8(qAlpha(row[x]));
    }
    for (int y = image.height() - 1; y >= 0; --y) {
        QByteArray mask(maskRowBytes(image.width()), '\0');
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
            if (qAlpha(row[x]) == 0)
                mask[x / 8] = char(mask[x / 8] | (0x80 >> (x % 8)));
        }
        // Raw, because streaming a QByteArray would put its length in front.
        out.writeRawData(mask.constData(), int(mask.size()));
    }
}

} // namespace

bool WriteIcoFile(const QString& path, const QList<QImage>& images)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(images.size()); // ICONDIR: reserved, type icon, count
    // The first bitmap follows the 6-byte header and 16 bytes an entry: 86 for five images.
    quint32 offset = 6 + 16 * quint32(images.size());
    for (const QImage& image : images) {
        // ICONDIRENTRY: a side of 256 is written as 0
        out << quint8(image.width() & 0xFF) << quint8(image.height() & 0xFF) << quint8(0) << quint8(0) << quint16(1)
            << quint16(32) << quint32(imageBytes(image)) << offset;
        offset += quint32(imageBytes(image));
    }
    for (const QImage& image : images)
        writeBitmap(out, image);
    // Flushing brings out a write error still hidden in the file's buffer.
    return out.status() == QDataStream::Ok && file.flush();
}
