#pragma once

#include <QPoint>
#include <QSize>

namespace window {

// Centred across the screen, 40 pixels above the middle; halves truncate toward zero and nothing is clamped,
// so a window larger than the screen starts above or left of it.
constexpr QPoint CentredWindowPosition(QSize outer, QSize screen)
{
    return {(screen.width() - outer.width()) / 2, (screen.height() - outer.height()) / 2 - 40};
}

} // namespace window
