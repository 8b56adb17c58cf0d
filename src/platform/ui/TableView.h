#pragma once
// A table of rows from a data source, as the phone's table view: rows of a fixed height or of a
// height per row, cells made from registered nibs and reused as rows scroll, and only the rows
// on screen built, so lists of thousands of rows scroll smoothly. A table that does not scroll
// itself sits in a page that does: it builds only the rows the page leaves in sight, and builds
// others as the page scrolls. A tap on a row (not on one of its controls) goes to the delegate.
#include "platform/ui/CellReusePool.h"
#include "platform/foundation/IndexPath.h"
#include "platform/ui/TableViewCell.h"

#include <QAbstractScrollArea>
#include <QList>
#include <QMap>
#include <QPointF>
#include <functional>
#include <vector>

namespace platform {

class SightWatch;
class TableView;

class TableViewDataSource
{
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView *tableView);
    virtual int numberOfRowsInSection(TableView *tableView, int section) = 0;
    // The filled cell for the row: usually dequeueReusableCellWithIdentifier, else a new cell.
    virtual TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) = 0;
};

class TableViewDelegate
{
public:
    virtual ~TableViewDelegate() = default;
    // The table's rowHeight unless overridden.
    virtual double heightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath);
    virtual void didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath);
};

class TableView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    enum class ScrollPosition { None, Top, Middle, Bottom };
    using CellFactory = std::function<TableViewCell *()>;

    explicit TableView(QWidget *parent = nullptr);
    ~TableView() override;

    // Neither is owned; both must outlive the table or be reset first.
    void setDataSource(TableViewDataSource *dataSource);
    TableViewDataSource *dataSource() const { return m_dataSource; }
    void setDelegate(TableViewDelegate *delegate);
    TableViewDelegate *delegate() const { return m_delegate; }

    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double height);

    // Off: the table does not scroll itself; the wheel goes to the view around it, and only the
    // rows that view leaves in sight get cells.
    void setScrollEnabled(bool enabled);
    bool isScrollEnabled() const { return m_scrollEnabled; }

    // The nib of a cell kind: dequeuing the identifier makes a new cell with it when none is free.
    void registerNib(const QString &identifier, CellFactory factory);
    // A free cell of the kind, ready for reuse; nullptr when none is free and no nib is registered.
    TableViewCell *dequeueReusableCellWithIdentifier(const QString &identifier);

    // Asks the data source again for everything: rows, heights and the cells on screen.
    void reloadData();
    // Asks again for the heights of these rows and the cells of those on screen.
    void reloadRowsAtIndexPaths(const QList<IndexPath> &indexPaths);

    int numberOfSections() const { return int(m_sectionStarts.size()) - 1; }
    int numberOfRowsInSection(int section) const;

    // Only rows on screen have a cell; nullptr for the others.
    TableViewCell *cellForRowAtIndexPath(const IndexPath &indexPath) const;
    IndexPath indexPathForCell(const TableViewCell *cell) const;
    // The row at a point of the content (y counted from the top of the first row).
    IndexPath indexPathForRowAtPoint(const QPointF &point) const;
    QList<TableViewCell *> visibleCells() const;
    QList<IndexPath> indexPathsForVisibleRows() const;
    // The row's rectangle in content coordinates.
    QRect rectForRowAtIndexPath(const IndexPath &indexPath) const;

    int contentHeight() const;
    // The rows' room on screen (the viewport's size).
    QSize viewportSize() const;
    int contentOffset() const;
    void setContentOffset(int y);
    // Scrolls so that the row is in view (None: as little as needed). Always immediate. A table
    // that does not scroll itself scrolls the page around it, as little as needed.
    void scrollToRowAtIndexPath(const IndexPath &indexPath, ScrollPosition position, bool animated = false);

protected:
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int totalRows() const { return m_sectionStarts.empty() ? 0 : m_sectionStarts.back(); }
    int flatIndex(const IndexPath &indexPath) const;
    IndexPath indexPathOf(int flat) const;
    int flatRowAt(double y) const;
    double heightOf(int flat) const;
    void updateScrollRange();
    void layoutCells();
    void fillRow(int flat);
    void recycleRow(int flat);
    static void restoreUpdates(QWidget *widget);

    TableViewDataSource *m_dataSource = nullptr;
    TableViewDelegate *m_delegate = nullptr;
    double m_rowHeight = 44.0;
    bool m_scrollEnabled = true;
    bool m_needsReload = true;
    bool m_layingOut = false;
    bool m_needsLayout = false;

    std::vector<int> m_sectionStarts{0};  // flat index of each section's first row; last = total
    std::vector<double> m_offsets{0.0};   // prefix sums of the heights: row i spans [i, i + 1)
    QMap<int, TableViewCell *> m_visible; // flat row index → its cell
    CellReusePool<TableViewCell> m_pool;
    SightWatch *m_sight = nullptr;

    int m_pressedRow = -1;
    QPointF m_pressPosition;
};

// For tests: scrolls the row into view and clicks it as a person would, on a spot of the row that
// none of its controls covers. False when the row does not exist or has no cell.
bool tapRowAtIndexPath(TableView *tableView, const IndexPath &indexPath);

} // namespace platform
