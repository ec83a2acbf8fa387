// Renders the program's icon from its SVG: PNGs for the desktop's icon theme and a Windows .ico.
// Usage: quendrix-render-icons ICON.svg OUTPUT_DIR
#include "IcoFile.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

namespace {

constexpr int Sizes[] = {128, 64, 48, 32, 16};

QImage render(QSvgRenderer& svg, int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter);
    return image;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: quendrix-render-icons ICON.svg OUTPUT_DIR\n");
        return 2;
    }
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    if (!svg.isValid()) {
        std::fprintf(stderr, "quendrix-render-icons: cannot read %s\n", argv[1]);
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[2]));
    QList<QImage> images;
    for (const int size : Sizes) {
        images.append(render(svg, size));
        const QString folder = QStringLiteral("hicolor/%1x%1/apps").arg(size);
        if (!out.mkpath(folder) || !images.last().save(out.filePath(folder + QStringLiteral("/quendrix.png")))) {
            std::fprintf(stderr, "quendrix-render-icons: cannot write the %d px icon\n", size);
            return 1;
        }
    }
    if (!WriteIcoFile(out.filePath(QStringLiteral("quendrix.ico")), images)) {
        std::fprintf(stderr, "quendrix-render-icons: cannot write quendrix.ico\n");
        return 1;
    }
    return 0;
}
