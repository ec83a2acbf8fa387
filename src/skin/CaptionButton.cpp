/*
 * Draws a caption button by hand: a rounded face whose colour follows the hover fade, and a white
 * glyph picked by the button's kind. Each step of the fade asks for a repaint, and the paint then
 * reads the current hotness back from the fade. The skin is held by reference, so it has to
 * outlive the button.
 */
#include "CaptionButton.h"

#include "skin/SkinData.h"

#include <QPainter>
#include <QPainterPath>

namespace skin {
namespace {

// What a screen reader says for each button.
QString spokenName(CaptionButton::Kind kind)
{
    switch (kind) {
    case CaptionButton::Kind::Menu:
        return QStringLiteral("窗口菜单");
    case CaptionButton::Kind::Minimize:
        return QStringLiteral("最小化");
    case CaptionButton::Kind::Close:
        return QStringLiteral("关闭");
    }
    return {};
}

} // namespace

CaptionButton::CaptionButton(Kind kind, const SkinData& skin, QWidget* parent)
    : QAbstractButton(parent)
    , m_kind(kind)
    , m_skin(skin)
    , m_blend(new HoverBlend(this, [this](qreal) { update(); }))
{
    // A click on the caption must not take the keyboard focus from the field the user is typing
    // in.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setAccessibleName(spokenName(kind));
    // The frame places the buttons from their width and height, so the size has to be set here.
    resize(sizeHint());
}

void CaptionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts the one-pixel outline on pixel centres, which keeps it sharp; 19
    // by 17 becomes 18 by 16.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A pressed button is fully hot at once, however far the fade has come.
    const QColor face = m_skin.face(isDown() ? 1.0 : m_blend->hotness());
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    gradient.setColorAt(0, face.lighter(160));
    gradient.setColorAt(1, face);
    painter.setPen(face.darker(150));
    painter.setBrush(gradient);
    painter.drawRoundedRect(area, 3, 3);
    // Of the 18 by 16 face this leaves a square of 8 by 8, so the cross of the close button runs
    // at 45 degrees.
    paintGlyph(painter, area.adjusted(5, 4, -5, -4));
}

void CaptionButton::paintGlyph(QPainter& painter, const QRectF& area) const
{
    painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    switch (m_kind) {
    case Kind::Menu: {
        QPainterPath triangle;
        triangle.moveTo(area.left(), area.top() + 2);
        triangle.lineTo(area.right(), area.top() + 2);
        triangle.lineTo(area.center().x(), area.bottom() - 1);
        triangle.closeSubpath();
        painter.fillPath(triangle, Qt::white);
        break;
    }
    case Kind::Minimize:
        painter.drawLine(QPointF(area.left(), area.bottom()), QPointF(area.right(), area.bottom()));
        break;
    case Kind::Close:
        painter.drawLine(area.topLeft(), area.bottomRight());
        painter.drawLine(area.topRight(), area.bottomLeft());
        break;
    }
}

} // namespace skin
