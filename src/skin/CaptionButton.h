#pragma once

#include "skin/HoverBlend.h"

#include <QAbstractButton>

namespace skin {

class SkinData;

// A button of the skin's caption strip: the window menu, minimise or close.
class CaptionButton : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Kind { Menu, Minimize, Close };

    CaptionButton(Kind kind, const SkinData& skin, QWidget* parent);
    QSize sizeHint() const override { return {19, 17}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintGlyph(QPainter& painter, const QRectF& area) const;

    Kind m_kind;
    const SkinData& m_skin;
    HoverBlend* m_blend;
};

} // namespace skin
