#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

namespace skin {

// Where the skin is stored: a folder of the program's compressed resources and the style sheet in it.
struct CompressedStoredSkin
{
    QString folder = QStringLiteral(":/skin/");
    QString fileName = QStringLiteral("skin.qss");
};

// The loaded skin, from which the frame and every control draw.
class SkinData
{
public:
    // Throws std::runtime_error when the stored skin cannot be read.
    explicit SkinData(const CompressedStoredSkin& stored);

    const QString& styleSheet() const { return m_styleSheet; }
    // The client area's background, tiled.
    const QPixmap& background() const { return m_background; }

    QColor frameLight() const { return QColor(0xb9, 0xdb, 0xfb); }
    QColor frameDark() const { return QColor(0x5f, 0x9b, 0xdc); }
    QColor faceNormal() const { return QColor(0x3b, 0x78, 0xc4); }
    QColor faceHot() const { return QColor(0x2e, 0x9a, 0x3c); }
    // A control's face on the way from normal (0) to hot (1).
    QColor face(qreal hotness) const;

private:
    QString m_styleSheet;
    QPixmap m_background;
};

} // namespace skin
