/*
 * Shows rows from a data source in a scroll area and builds cells only for the rows in the visible
 * band. reloadData builds m_sectionStarts, running totals of rows per section, and m_offsets,
 * running totals of heights; flatIndex and indexPathOf convert between index paths and flat row
 * numbers, and flatRowAt finds a row by its y with a binary search. layoutCells recycles the cells
 * of rows that left the band, asks the data source for the rows that came in and places every
 * cell; it runs on scrolling, resizing and reloading, and on the SightWatch callback when the
 * table does not scroll itself. The setters only mark m_needsReload, which showing, resizing or
 * reloadRowsAtIndexPaths acts on. A left press and release within kTapSlop on the same row goes to
 * the delegate.
 */
#include "platform/ui/TableView.h"

#include "platform/ui/SightWatch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Further than this between press and release, and the press was a drag, not a tap.
constexpr double kTapSlop = 10.0;

} // namespace

int TableViewDataSource::numberOfSectionsInTableView(TableView *tableView)
{
    Q_UNUSED(tableView)
    return 1;
}

double TableViewDelegate::heightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    Q_UNUSED(indexPath)
    return tableView->rowHeight();
}

void TableViewDelegate::didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    Q_UNUSED(tableView)
    Q_UNUSED(indexPath)
}

TableView::TableView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(true);
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Window, Qt::white);
    viewport()->setPalette(palette);
    verticalScrollBar()->setSingleStep(20);
    // While a reload is pending the offsets are stale, so the page's movements wait for it.
    m_sight = new SightWatch(viewport(), [this] {
        if (!m_needsReload)
            layoutCells();
    });
    // A slim indicator, as on the phone, so rows keep nearly the whole width.
    verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { width: 6px; background: transparent; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(0,0,0,0.3); border-radius: 3px; min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
}

TableView::~TableView()
{
    // The ancestors lose this table's filters before the table goes.
    m_sight->setEnabled(false);
}

void TableView::setDataSource(TableViewDataSource *dataSource)
{
    m_dataSource = dataSource;
    // Nothing is asked yet; the next show, resize or reload asks the data source.
    m_needsReload = true;
}

void TableView::setDelegate(TableViewDelegate *delegate)
{
    m_delegate = delegate;
    m_needsReload = true;
}

void TableView::setRowHeight(double height)
{
    m_rowHeight = height;
    m_needsReload = true;
}

void TableView::setScrollEnabled(bool enabled)
{
    m_scrollEnabled = enabled;
    setVerticalScrollBarPolicy(enabled ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // Only a table that does not scroll itself needs to follow the page around it; otherwise the
    // sight is the whole viewport.
    m_sight->setEnabled(!enabled);
    if (!m_needsReload)
        layoutCells();
}

void TableView::registerNib(const QString &identifier, CellFactory factory)
{
    m_pool.registerNib(identifier, std::move(factory));
}

TableViewCell *TableView::dequeueReusableCellWithIdentifier(const QString &identifier)
{
    return m_pool.dequeue(identifier);
}

void TableView::reloadData()
{
    m_needsReload = false;
    // Example: sections of 3, 0 and 2 rows give {0, 3, 3, 5}, five rows in all; a negative count
    // counts as 0.
    m_sectionStarts.assign(1, 0);
    const int sections = m_dataSource ? qMax(0, m_dataSource->numberOfSectionsInTableView(this)) : 0;
    for (int section = 0; section < sections; ++section)
        m_sectionStarts.push_back(m_sectionStarts.back() + qMax(0, m_dataSource->numberOfRowsInSection(this, section)));

    const int total = totalRows();
    // Example: heights 44, 44 and 60 give {0, 44, 88, 148}, one more entry than rows.
    m_offsets.assign(size_t(total) + 1, 0.0);
    for (int flat = 0; flat < total; ++flat)
        m_offsets[size_t(flat) + 1] = m_offsets[size_t(flat)] + heightOf(flat);

    // Every cell on screen goes back to the free cells; the layout asks for the rows again.
    const QList<int> shown = m_visible.keys();
    // The keys are copied first because recycleRow removes entries from m_visible.
    for (int flat : shown)
        recycleRow(flat);
    // A press in progress may name a row that no longer exists.
    m_pressedRow = -1;
    updateScrollRange();
    layoutCells();
}

void TableView::reloadRowsAtIndexPaths(const QList<IndexPath> &indexPaths)
{
    // With a reload pending the offsets may not match the rows, and a full reload asks for
    // everything anyway.
    if (m_needsReload) {
        reloadData();
        return;
    }
    QList<int> rows;
    for (const IndexPath &indexPath : indexPaths) {
        const int flat = flatIndex(indexPath);
        // Paths outside the current rows are dropped.
        if (flat >= 0)
            rows.append(flat);
    }
    if (rows.isEmpty())
        return;
    std::sort(rows.begin(), rows.end());
    // New heights shift every row below the first one changed.
    std::vector<double> heights(m_offsets.size() - 1);
    for (size_t flat = 0; flat < heights.size(); ++flat)
        heights[flat] = m_offsets[flat + 1] - m_offsets[flat];
    for (int flat : rows)
        heights[size_t(flat)] = heightOf(flat);
    for (size_t flat = size_t(rows.first()); flat < heights.size(); ++flat)
        m_offsets[flat + 1] = m_offsets[flat] + heights[flat];
    for (int flat : rows) {
        // The cell is recycled so that layoutCells asks the data source for the row again.
        if (m_visible.contains(flat))
            recycleRow(flat);
    }
    updateScrollRange();
    layoutCells();
}

int TableView::numberOfRowsInSection(int section) const
{
    if (section < 0 || section >= numberOfSections())
        return 0;
    return m_sectionStarts[size_t(section) + 1] - m_sectionStarts[size_t(section)];
}

TableViewCell *TableView::cellForRowAtIndexPath(const IndexPath &indexPath) const
{
    return m_visible.value(flatIndex(indexPath), nullptr);
}

IndexPath TableView::indexPathForCell(const TableViewCell *cell) const
{
    // A cell counts only while it is shown for the row it records; a recycled or reassigned cell
    // gives an empty path.
    if (!cell || cell->parentWidget() != viewport() || cellForRowAtIndexPath(cell->m_indexPath) != cell)
        return IndexPath();
    return cell->m_indexPath;
}

IndexPath TableView::indexPathForRowAtPoint(const QPointF &point) const
{
    const int flat = flatRowAt(point.y());
    return flat < 0 ? IndexPath() : indexPathOf(flat);
}

QList<TableViewCell *> TableView::visibleCells() const
{
    return m_visible.values();
}

QList<IndexPath> TableView::indexPathsForVisibleRows() const
{
    QList<IndexPath> indexPaths;
    for (int flat : m_visible.keys())
        indexPaths.append(indexPathOf(flat));
    return indexPaths;
}

QRect TableView::rectForRowAtIndexPath(const IndexPath &indexPath) const
{
    const int flat = flatIndex(indexPath);
    if (flat < 0)
        return QRect();
    const int top = qRound(m_offsets[size_t(flat)]);
    const int bottom = qRound(m_offsets[size_t(flat) + 1]);
    return QRect(0, top, viewportSize().width(), bottom - top);
}

QSize TableView::viewportSize() const
{
    // A table not shown yet has not laid out its viewport: it will be as large as the table lets it.
    return testAttribute(Qt::WA_PendingResizeEvent) ? maximumViewportSize() : viewport()->size();
}

int TableView::contentHeight() const
{
    return qRound(m_offsets.back());
}

int TableView::contentOffset() const
{
    return verticalScrollBar()->value();
}

void TableView::setContentOffset(int y)
{
    verticalScrollBar()->setValue(y);
}

void TableView::scrollToRowAtIndexPath(const IndexPath &indexPath, ScrollPosition position, bool animated)
{
    Q_UNUSED(animated)
    if (m_needsReload)
        reloadData();
    const QRect row = rectForRowAtIndexPath(indexPath);
    // An invalid path gives a null rect, and nothing scrolls.
    if (row.isNull())
        return;
    const int height = viewportSize().height();
    int y = contentOffset();
    switch (position) {
    case ScrollPosition::Top:
        y = row.top();
        break;
    case ScrollPosition::Middle:
        // Example: a row at 440, 44 high, in a viewport 300 high gives 440 + 22 - 150 = 312; the
        // scroll bar clamps values outside its range.
        y = row.top() + row.height() / 2 - height / 2;
        break;
    case ScrollPosition::Bottom:
        y = row.bottom() + 1 - height;
        break;
    case ScrollPosition::None:
        // A row already wholly in view leaves the offset as it is.
        if (row.top() < y)
            y = row.top();
        else if (row.bottom() + 1 > y + height)
            y = row.bottom() + 1 - height;
        break;
    }
    setContentOffset(y);
    if (!m_scrollEnabled)
        SightWatch::scrollPageToShow(viewport(), row.translated(0, -contentOffset()));
}

void TableView::scrollContentsBy(int dx, int dy)
{
    // Cells are placed from the scroll bar's value rather than moved by the deltas, so a new
    // layout takes the place of the default scroll.
    Q_UNUSED(dx)
    Q_UNUSED(dy)
    layoutCells();
}

void TableView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (m_needsReload) {
        // A pending reload lays out the cells itself.
        reloadData();
        return;
    }
    updateScrollRange();
    layoutCells();
}

void TableView::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    if (m_needsReload)
        reloadData();
}

void TableView::wheelEvent(QWheelEvent *event)
{
    if (!m_scrollEnabled) {
        // The ignored wheel event goes on to the widget around the table.
        event->ignore();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void TableView::mousePressEvent(QMouseEvent *event)
{
    m_pressedRow = -1;
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressPosition = event->position();
    // The event's y is in the viewport; adding the offset makes it a y in the content.
    m_pressedRow = flatRowAt(event->position().y() + contentOffset());
    event->accept();
}

void TableView::mouseMoveEvent(QMouseEvent *event)
{
    // A move beyond the slop turns the press into a drag, and the row is no longer tapped.
    if (m_pressedRow >= 0 && QLineF(m_pressPosition, event->position()).length() > kTapSlop)
        m_pressedRow = -1;
    event->accept();
}

void TableView::mouseReleaseEvent(QMouseEvent *event)
{
    const int pressed = m_pressedRow;
    m_pressedRow = -1;
    if (event->button() != Qt::LeftButton || pressed < 0)
        return;
    if (QLineF(m_pressPosition, event->position()).length() > kTapSlop)
        return;
    // The release must land on the row that was pressed.
    if (flatRowAt(event->position().y() + contentOffset()) != pressed)
        return;
    if (m_delegate)
        m_delegate->didSelectRowAtIndexPath(this, indexPathOf(pressed));
}

int TableView::flatIndex(const IndexPath &indexPath) const
{
    if (indexPath.section < 0 || indexPath.section >= numberOfSections() || indexPath.row < 0
        || indexPath.row >= numberOfRowsInSection(indexPath.section))
        return -1;
    // Example: with starts {0, 3, 3, 5}, row 1 of section 2 is flat row 4.
    return m_sectionStarts[size_t(indexPath.section)] + indexPath.row;
}

IndexPath TableView::indexPathOf(int flat) const
{
    // The last section whose first row is at or before the flat index (empty sections skipped).
    const auto next = std::upper_bound(m_sectionStarts.begin(), m_sectionStarts.end() - 1, flat);
    // Example: flat 3 in {0, 3, 3, 5} searches {0, 3, 3}, stops past both 3s and gives section 2,
    // row 0, skipping the empty section 1.
    const int section = int(next - m_sectionStarts.begin()) - 1;
    return IndexPath::forRow(flat - m_sectionStarts[size_t(section)], section);
}

int TableView::flatRowAt(double y) const
{
    const int total = totalRows();
    if (total == 0 || y < 0 || y >= m_offsets.back())
        return -1;
    // The first row whose bottom lies below y.
    const auto bottom = std::upper_bound(m_offsets.begin() + 1, m_offsets.end(), y);
    // Example: with {0, 44, 88}, y 44 finds 88 and gives row 1, since a row's bottom belongs to
    // the next row.
    return qMin(int(bottom - (m_offsets.begin() + 1)), total - 1);
}

double TableView::heightOf(int flat) const
{
    // The delegate takes a non-const table, hence the cast.
    const double height = m_delegate ? m_delegate->heightForRowAtIndexPath(const_cast<TableView *>(this), indexPathOf(flat))
                                     : m_rowHeight;
    // NaN, infinite or negative heights become 0, which keeps the offsets non-decreasing for the
    // binary searches.
    return std::isfinite(height) && height > 0 ? height : 0.0;
}

void TableView::updateScrollRange()
{
    const int height = viewportSize().height();
    verticalScrollBar()->setPageStep(qMax(1, height));
    // Content shorter than the viewport gives a range of 0 to 0.
    verticalScrollBar()->setRange(0, qMax(0, contentHeight() - height));
}

void TableView::layoutCells()
{
    // A nested call only asks the outer loop for another pass.
    if (m_layingOut) {
        // A data source that reloads while it fills a row: lay out again once it returns.
        m_needsLayout = true;
        return;
    }
    m_layingOut = true;
    do {
        m_needsLayout = false;
        const int offset = contentOffset();
        const QSize room = viewportSize();
        const int width = room.width();
        const QRect sight = m_sight->inSight(QRect(QPoint(0, 0), room));
        // The sight is in viewport coordinates; adding the offset places the band in the content.
        const double top = offset + sight.top();
        // An empty sight makes an empty band, so no rows stay and every cell is recycled.
        const double bottom = sight.isEmpty() ? top : offset + sight.bottom() + 1.0;
        const int total = totalRows();

        int first = 0;
        int last = -1;
        if (total > 0 && bottom > top) {
            first = int(std::upper_bound(m_offsets.begin() + 1, m_offsets.end(), top) - (m_offsets.begin() + 1));
            // first is the first row whose bottom is past top, and last the last row whose top is
            // before bottom. Example: offsets {0, 44, 88, 132} and a band from 50 to 100 give rows
            // 1 to 2.
            last = int(std::lower_bound(m_offsets.begin(), m_offsets.end() - 1, bottom) - m_offsets.begin()) - 1;
            last = qMin(last, total - 1);
        }

        // Rows that left the screen free their cells first, so the rows coming in reuse them. A
        // field being edited there ends its editing first, while its cell still stands for its row.
        const QList<int> shown = m_visible.keys();
        for (int flat : shown) {
            if (flat >= first && flat <= last)
                continue;
            TableViewCell *leaving = m_visible.value(flat);
            QWidget *focused = QApplication::focusWidget();
            if (leaving && focused && leaving->isAncestorOf(focused))
                focused->clearFocus();
            recycleRow(flat);
        }
        // Filling stops once a nested layout was asked for, and the loop starts over with fresh
        // values.
        for (int flat = first; flat <= last && !m_needsLayout; ++flat) {
            if (!m_visible.contains(flat))
                fillRow(flat);
        }
        for (auto it = m_visible.cbegin(); it != m_visible.cend(); ++it) {
            const int rowTop = qRound(m_offsets[size_t(it.key())]);
            const int rowBottom = qRound(m_offsets[size_t(it.key()) + 1]);
            // Rounding both edges of each row from the same offsets leaves no gap or overlap
            // between neighbouring rows.
            it.value()->setGeometry(0, rowTop - offset, width, rowBottom - rowTop);
            if (it.value()->isHidden())
                it.value()->show();
        }
        m_pool.hideFree();
    } while (m_needsLayout);
    m_layingOut = false;
}

void TableView::fillRow(int flat)
{
    const IndexPath indexPath = indexPathOf(flat);
    TableViewCell *cell = m_dataSource ? m_dataSource->cellForRowAtIndexPath(this, indexPath) : nullptr;
    if (!cell) {
        qWarning("TableView: the data source gave no cell for row %d of section %d", indexPath.row, indexPath.section);
        return;
    }
    m_pool.take(cell);
    // A cell handed out for a second row leaves the first one.
    const int previous = flatIndex(cell->m_indexPath);
    // The old row is dropped only if it still maps to this cell.
    if (previous >= 0 && previous != flat && m_visible.value(previous) == cell)
        m_visible.remove(previous);
    if (cell->parentWidget() != viewport())
        cell->setParent(viewport());
    if (!cell->updatesEnabled() && updatesEnabled())
        restoreUpdates(cell);
    // The row is recorded on the cell so that indexPathForCell and later fills can check it.
    cell->m_indexPath = indexPath;
    m_visible.insert(flat, cell);
}

void TableView::restoreUpdates(QWidget *widget)
{
    // A graphics effect draws its widget with updates switched off for the moment (a flag that Qt
    // sets and clears on that widget alone). A row placed under it takes the flag and keeps it for
    // good, and never paints again. Rows follow the table instead; a widget switched off on purpose
    // keeps its state, and so does everything under it.
    if (widget->testAttribute(Qt::WA_ForceUpdatesDisabled))
        return;
    widget->setAttribute(Qt::WA_UpdatesDisabled, false);
    for (QObject *child : widget->children())
        if (child->isWidgetType())
            restoreUpdates(static_cast<QWidget *>(child));
}

void TableView::recycleRow(int flat)
{
    TableViewCell *cell = m_visible.take(flat);
    if (!cell)
        return;
    // Clearing the row keeps a free cell from matching its old row in indexPathForCell or fillRow.
    cell->m_indexPath = IndexPath();
    m_pool.enqueue(cell);
}

namespace {

// A control takes the click itself; a tap on it is not a tap on the row.
bool isCoveredByControl(QWidget *widget, QWidget *cell)
{
    for (; widget && widget != cell; widget = widget->parentWidget()) {
        // Any widget between the point and the cell that can take focus counts as a control.
        if (widget->focusPolicy() != Qt::NoFocus)
            return true;
    }
    return false;
}

void sendMouse(QWidget *target, QEvent::Type type, const QPoint &position)
{
    // Distinct, growing timestamps, as real events have.
    static QElapsedTimer clock;
    static qint64 last = 0;
    if (!clock.isValid())
        clock.start();
    // Each event gets a timestamp at least 1 greater than the one before.
    last = qMax(last + 1, clock.elapsed() + 1'000'000);
    // The press carries the left button as held, and the release carries none.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, position, target->mapToGlobal(QPointF(position)), Qt::LeftButton, buttons, Qt::NoModifier);
    event.setTimestamp(quint64(last));
    QApplication::sendEvent(target, &event);
}

} // namespace

bool tapRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    // Scrolling first makes sure the row has a cell if it exists.
    tableView->scrollToRowAtIndexPath(indexPath, TableView::ScrollPosition::None);
    TableViewCell *cell = tableView->cellForRowAtIndexPath(indexPath);
    if (!cell)
        return false;
    const int y = cell->height() / 2;
    QPoint spot(cell->width() / 2, y);
    // The scan runs along the row's middle line every 6 pixels from x 2, and stays at the centre
    // if every spot is under a control.
    for (int x = 2; x < cell->width(); x += 6) {
        if (!isCoveredByControl(cell->childAt(x, y), cell)) {
            spot = QPoint(x, y);
            break;
        }
    }
    QWidget *target = cell->childAt(spot);
    // No child there means the click goes to the cell itself.
    if (!target)
        target = cell;
    const QPoint local = target->mapFrom(cell, spot);
    sendMouse(target, QEvent::MouseButtonPress, local);
    sendMouse(target, QEvent::MouseButtonRelease, local);
    return true;
}

} // namespace platform
