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

    // Every colour of the skin, each named once; the style sheet calls them by their names ("@face-hot").
    enum class Shade {
        FrameLight,
        FrameDark,
        FaceNormal,
        FaceHot,
        DropLight,
        DropDark,
        HotLight,
        HotPale,
        Selection,
        Edge,
        EdgeHot,
        EdgeFocus,
        ColdLight,
        Cold,
        Dialog,
        ButtonLight,
        Button,
        DisabledText,
        DisabledEdge,
        Disabled,
        Problem,
        Title,
        TitleShadow,
    };
    static QColor shade(Shade shade);

    QColor frameLight() const { return shade(Shade::FrameLight); }
    QColor frameDark() const { return shade(Shade::FrameDark); }
    QColor faceNormal() const { return shade(Shade::FaceNormal); }
    QColor faceHot() const { return shade(Shade::FaceHot); }
    // A control's face on the way from normal (0) to hot (1).
    QColor face(qreal hotness) const;

private:
    QString m_styleSheet;
    QPixmap m_background;
};

} // namespace skin
