#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <algorithm>

namespace window {

// Centred across the screen, 40 pixels above the middle; halves truncate toward zero and nothing is clamped,
// so a window larger than the screen starts above or left of it.
constexpr QPoint CentredWindowPosition(QSize outer, QSize screen)
{
    return {(screen.width() - outer.width()) / 2, (screen.height() - outer.height()) / 2 - 40};
}

// A place moved as little as needed for the whole window to lie on `available` (the screen less its panels); a
// window larger than that keeps its top left corner on it, with its caption and buttons.
constexpr QPoint KeptOnScreen(QPoint place, QSize outer, QRect available)
{
    const auto within = [](int at, int length, int from, int room) {
        return std::max(from, std::min(at, from + room - length));
    };
    return {within(place.x(), outer.width(), available.x(), available.width()),
            within(place.y(), outer.height(), available.y(), available.height())};
}

} // namespace window
