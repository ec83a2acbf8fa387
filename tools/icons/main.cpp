// Renders the program's icon from its SVG into PNGs for the desktop's icon theme, with the Qt SVG renderer that
// draws the window's own pictures, so every size looks as the program shows it (icotool then packs the Windows
// .ico from them; neither it nor ImageMagick's SVG reader draws as Qt does).
// Usage: quendrix-render-icons ICON.svg OUTPUT_DIR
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
    for (const int size : Sizes) {
        const QString folder = QStringLiteral("hicolor/%1x%1/apps").arg(size);
        if (!out.mkpath(folder) || !render(svg, size).save(out.filePath(folder + QStringLiteral("/quendrix.png")))) {
            std::fprintf(stderr, "quendrix-render-icons: cannot write the %d px icon\n", size);
            return 1;
        }
    }
    return 0;
}
