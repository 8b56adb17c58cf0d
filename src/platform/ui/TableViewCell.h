#pragma once
// A table row. A table builds rows only while they are on screen and hands the cells of rows that
// scrolled away to its data source again (dequeueReusableCellWithIdentifier), so a cell shows
// many rows in turn: indexPath() is the row it shows now.
#include "platform/ui/CellReusePool.h"
#include "platform/foundation/IndexPath.h"

#include <QString>
#include <QWidget>

namespace platform {

class TableViewCell : public QWidget
{
    Q_OBJECT
public:
    explicit TableViewCell(const QString &reuseIdentifier = QString(), QWidget *parent = nullptr);

    QString reuseIdentifier() const { return m_reuseIdentifier; }

    // The row on screen that the cell shows; invalid while it is not on screen.
    IndexPath indexPath() const { return m_indexPath; }

    // Called when the cell is taken from the free cells, before the data source fills it.
    virtual void prepareForReuse() {}

    // The cell that holds the view (a row's button, say); nullptr outside any cell.
    static TableViewCell *cellContaining(QWidget *view);

private:
    friend class TableView;
    friend class CellReusePool<TableViewCell>;
    QString m_reuseIdentifier;
    IndexPath m_indexPath;
};

} // namespace platform
