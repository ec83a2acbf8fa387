#include "CreditListDelegate.h"

#include "window/BadgeList.h"

namespace window {

QSize CreditListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return {QStyledItemDelegate::sizeHint(option, index).width(), RowHeight};
}

void CreditListDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->decorationSize =
        BadgeList::BadgeSize.scaled(QSize(BadgeList::BadgeSize.width(), RowHeight), Qt::KeepAspectRatio);
    // The row's highlight is the one mark of the current item; the style's focus box around the empty text
    // beside the badges would be a second.
    option->state &= ~QStyle::State_HasFocus;
}

} // namespace window
