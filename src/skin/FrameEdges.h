#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace skin {

// The edges of a window of `size` that a press at `pos` grips: within `border` of a side, and near a corner (within
// `corner` of it along the side) both of its sides.
Qt::Edges EdgesAt(QPoint pos, QSize size, int border, int corner);

// The cursor that says which edges a press would move.
Qt::CursorShape EdgeCursor(Qt::Edges edges);

// A window's geometry after its `edges` were dragged by `moved` from `start`; it never gets smaller than `minimum`,
// and the sides not dragged stay where they were.
QRect DraggedGeometry(const QRect& start, Qt::Edges edges, QPoint moved, QSize minimum);

} // namespace skin
