/*
 * Lays out one section of items in lines and keeps a frame for every item, but a cell only for the
 * items the SightWatch leaves in sight. reloadData recycles every cell and sizes the frame list
 * from the data source. layoutItems fills the frames and content size, then fillItemsInSight
 * recycles the cells that left sight and asks the data source for cells of items that came into
 * it. The delegate gives sizes and spacings when set; otherwise the defaults below do.
 */
#include "platform/ui/CollectionView.h"

#include "platform/ui/SightWatch.h"

#include <QResizeEvent>
#include <cmath>

namespace platform {

QSizeF CollectionViewDelegateFlowLayout::sizeForItemAtIndexPath(CollectionView *collectionView, const IndexPath &indexPath)
{
    Q_UNUSED(collectionView)
    Q_UNUSED(indexPath)
    return QSizeF(50, 50);
}

double CollectionViewDelegateFlowLayout::minimumInteritemSpacingForSectionAtIndex(CollectionView *collectionView, int section)
{
    Q_UNUSED(collectionView)
    Q_UNUSED(section)
    return 10;
}

double CollectionViewDelegateFlowLayout::minimumLineSpacingForSectionAtIndex(CollectionView *collectionView, int section)
{
    Q_UNUSED(collectionView)
    Q_UNUSED(section)
    return 10;
}

CollectionView::CollectionView(QWidget *parent) : QWidget(parent)
{
    // The watch calls back whenever what is in sight may have changed, so cells follow the page's
    // scrolling.
    m_sight = new SightWatch(this, [this] { fillItemsInSight(); });
    m_sight->setEnabled(true);
}

CollectionView::~CollectionView()
{
    m_sight->setEnabled(false);
}

void CollectionView::registerNib(const QString &identifier, CellFactory factory)
{
    m_pool.registerNib(identifier, std::move(factory));
}

CollectionViewCell *CollectionView::dequeueReusableCellWithReuseIdentifier(const QString &identifier, const IndexPath &indexPath)
{
    Q_UNUSED(indexPath)
    return m_pool.dequeue(identifier);
}

void CollectionView::reloadData()
{
    // A copy of the keys, because recycleItem takes entries out of m_cells.
    const QList<int> built = m_cells.keys();
    for (int item : built)
        recycleItem(item);
    // A negative count becomes zero, and no data source means no items.
    const int count = m_dataSource ? qMax(0, m_dataSource->numberOfItemsInSection(this, 0)) : 0;
    // Empty frames until layoutItems fills them.
    m_frames = QList<QRect>(count);
    layoutItems();
}

CollectionViewCell *CollectionView::cellForItemAtIndexPath(const IndexPath &indexPath) const
{
    if (indexPath.section != 0)
        return nullptr;
    return m_cells.value(indexPath.item(), nullptr);
}

QList<CollectionViewCell *> CollectionView::visibleCells() const
{
    return m_cells.values();
}

void CollectionView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Item sizes often follow the view's width.
    if (event->size().width() != event->oldSize().width())
        layoutItems();
}

void CollectionView::layoutItems()
{
    CollectionViewDelegateFlowLayout defaults;
    // A stack object with the phone's defaults stands in while no delegate is set.
    CollectionViewDelegateFlowLayout *layout = m_delegate ? m_delegate : &defaults;
    const double interitem = layout->minimumInteritemSpacingForSectionAtIndex(this, 0);
    const double lineSpacing = layout->minimumLineSpacingForSectionAtIndex(this, 0);
    const double width = this->width();

    double x = 0;
    double y = 0;
    double lineHeight = 0;
    double right = 0;
    for (int item = 0; item < m_frames.size(); ++item) {
        const QSizeF size = layout->sizeForItemAtIndexPath(this, IndexPath::forItem(item));
        // A small tolerance: three items of a third of the width less a little must share a line.
        if (x > 0 && x + size.width() > width + 0.5) {
            y += lineHeight + lineSpacing;
            x = 0;
            lineHeight = 0;
        }
        // toRect rounds to whole points, so neighbouring frames can differ by a point from their
        // exact sizes.
        m_frames[item] = QRectF(QPointF(x, y), size).toRect();
        right = qMax(right, x + size.width());
        lineHeight = qMax(lineHeight, size.height());
        x += size.width() + interitem;
    }
    // right leaves out the spacing after each line's last item; with no items the content size is
    // 0 × 0.
    m_contentSize = QSize(int(std::ceil(right)), int(std::ceil(y + lineHeight)));
    // Cells already built move to their items' new frames.
    for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it)
        it.value()->setGeometry(m_frames.at(it.key()));
    fillItemsInSight();
}

void CollectionView::fillItemsInSight()
{
    // The rect asked about covers the view and the content, whichever is larger.
    const QRect sight = m_sight->inSight(QRect(QPoint(0, 0), size().expandedTo(m_contentSize)));
    // An empty sight counts nothing as in sight, so every cell is recycled.
    const auto inSight = [&sight](const QRect &frame) { return !sight.isEmpty() && frame.intersects(sight); };
    const QList<int> built = m_cells.keys();
    for (int item : built) {
        if (!inSight(m_frames.at(item)))
            recycleItem(item);
    }
    // The loop ends at once when there is no data source.
    for (int item = 0; item < m_frames.size() && m_dataSource; ++item) {
        if (m_cells.contains(item) || !inSight(m_frames.at(item)))
            continue;
        const IndexPath indexPath = IndexPath::forItem(item);
        CollectionViewCell *cell = m_dataSource->cellForItemAtIndexPath(this, indexPath);
        if (!cell)
            continue;
        // A data source may hand back a free cell without dequeuing it; taking it from the pool
        // keeps it from being given out twice.
        m_pool.take(cell);
        if (cell->parentWidget() != this)
            cell->setParent(this);
        cell->m_indexPath = indexPath;
        cell->setGeometry(m_frames.at(item));
        cell->show();
        m_cells.insert(item, cell);
    }
    // Free cells are hidden only now, so a cell reused in this pass is only moved.
    m_pool.hideFree();
}

void CollectionView::recycleItem(int item)
{
    CollectionViewCell *cell = m_cells.take(item);
    if (!cell)
        return;
    // Invalid while the cell waits in the pool.
    cell->m_indexPath = IndexPath();
    m_pool.enqueue(cell);
}

} // namespace platform
