#include "platform/ui/CollectionView.h"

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

CollectionView::CollectionView(QWidget *parent) : QWidget(parent) {}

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
    for (CollectionViewCell *cell : std::as_const(m_cells)) {
        if (cell) {
            cell->m_indexPath = IndexPath();
            m_pool.enqueue(cell);
        }
    }
    m_cells.clear();
    const int count = m_dataSource ? qMax(0, m_dataSource->numberOfItemsInSection(this, 0)) : 0;
    for (int item = 0; item < count; ++item) {
        const IndexPath indexPath = IndexPath::forItem(item);
        CollectionViewCell *cell = m_dataSource->cellForItemAtIndexPath(this, indexPath);
        if (cell) {
            m_pool.take(cell);
            if (cell->parentWidget() != this)
                cell->setParent(this);
            cell->m_indexPath = indexPath;
        }
        m_cells.append(cell);
    }
    layoutItems();
    m_pool.hideFree();
}

CollectionViewCell *CollectionView::cellForItemAtIndexPath(const IndexPath &indexPath) const
{
    if (indexPath.section != 0 || indexPath.item() < 0 || indexPath.item() >= m_cells.size())
        return nullptr;
    return m_cells.at(indexPath.item());
}

QList<CollectionViewCell *> CollectionView::visibleCells() const
{
    QList<CollectionViewCell *> cells;
    for (CollectionViewCell *cell : m_cells)
        if (cell)
            cells.append(cell);
    return cells;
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
    CollectionViewDelegateFlowLayout *layout = m_delegate ? m_delegate : &defaults;
    const double interitem = layout->minimumInteritemSpacingForSectionAtIndex(this, 0);
    const double lineSpacing = layout->minimumLineSpacingForSectionAtIndex(this, 0);
    const double width = this->width();

    double x = 0;
    double y = 0;
    double lineHeight = 0;
    double right = 0;
    for (int item = 0; item < m_cells.size(); ++item) {
        const QSizeF size = layout->sizeForItemAtIndexPath(this, IndexPath::forItem(item));
        // A small tolerance: three items of a third of the width less a little must share a line.
        if (x > 0 && x + size.width() > width + 0.5) {
            y += lineHeight + lineSpacing;
            x = 0;
            lineHeight = 0;
        }
        if (CollectionViewCell *cell = m_cells.at(item)) {
            cell->setGeometry(QRectF(QPointF(x, y), size).toRect());
            cell->show();
        }
        right = qMax(right, x + size.width());
        lineHeight = qMax(lineHeight, size.height());
        x += size.width() + interitem;
    }
    m_contentSize = QSize(int(std::ceil(right)), int(std::ceil(y + lineHeight)));
}

} // namespace platform
