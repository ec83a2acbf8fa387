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
}

} // namespace window
