/*
 * Does the arithmetic of sizing a window by its border, without state or widgets. A press position
 * becomes a set of edges, and that set then chooses the cursor and tells which sides a drag moves.
 */
#include "FrameEdges.h"

#include <algorithm>

namespace skin {

Qt::Edges EdgesAt(QPoint pos, QSize size, int border, int corner)
{
    const bool left = pos.x() < border;
    const bool right = pos.x() >= size.width() - border;
    const bool top = pos.y() < border;
    const bool bottom = pos.y() >= size.height() - border;
    if (!(left || right || top || bottom))
        return {};
    Qt::Edges edges;
    // A press on one side also takes the neighbouring side when it is near their corner. With a
    // border of 4 and a corner of 40, (2, 30) grips left and top, while (2, 100) in a window 300
    // high grips left only. The corner must be at least as large as the border.
    if (left || top || bottom)
        edges.setFlag(Qt::LeftEdge, pos.x() < corner);
    if (right || top || bottom)
        edges.setFlag(Qt::RightEdge, pos.x() >= size.width() - corner);
    if (top || left || right)
        edges.setFlag(Qt::TopEdge, pos.y() < corner);
    if (bottom || left || right)
        edges.setFlag(Qt::BottomEdge, pos.y() >= size.height() - corner);
    return edges;
}

Qt::CursorShape EdgeCursor(Qt::Edges edges)
{
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        const bool falling = edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge);
        return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    if (horizontal)
        return Qt::SizeHorCursor;
    return vertical ? Qt::SizeVerCursor : Qt::ArrowCursor;
}

QRect DraggedGeometry(const QRect& start, Qt::Edges edges, QPoint moved, QSize minimum)
{
    QRect dragged = start;
    // QRect's right() is left + width - 1, hence the ones here and below. From left 100 and width
    // 300, right is 399; with a minimum width of 200 the left side stops at 200.
    if (edges & Qt::LeftEdge)
        dragged.setLeft(std::min(start.left() + moved.x(), start.right() + 1 - minimum.width()));
    if (edges & Qt::RightEdge)
        dragged.setRight(std::max(start.right() + moved.x(), start.left() + minimum.width() - 1));
    if (edges & Qt::TopEdge)
        dragged.setTop(std::min(start.top() + moved.y(), start.bottom() + 1 - minimum.height()));
    if (edges & Qt::BottomEdge)
        dragged.setBottom(std::max(start.bottom() + moved.y(), start.top() + minimum.height() - 1));
    return dragged;
}

} // namespace skin
