/*
 * Builds a cell with its reuse identifier, and finds the nearest cell among a widget and its
 * parents.
 */
#include "platform/ui/TableViewCell.h"

namespace platform {

TableViewCell::TableViewCell(const QString &reuseIdentifier, QWidget *parent)
    : QWidget(parent), m_reuseIdentifier(reuseIdentifier)
{
}

TableViewCell *TableViewCell::cellContaining(QWidget *view)
{
    // A cell passed in returns itself.
    for (QWidget *widget = view; widget; widget = widget->parentWidget()) {
        if (auto *cell = qobject_cast<TableViewCell *>(widget))
            return cell;
    }
    return nullptr;
}

} // namespace platform
