#pragma once
// A grid of items in one section, laid out as the phone's flow layout does: items left to right at
// their delegate's size and spacings, a new line when the next one does not fit. The view does not
// scroll: contentSize() tells the height its items need, and the page around it scrolls. Only the
// items that page leaves in sight have cells; cells come from registered nibs and are reused on
// reload and as the page scrolls.
#include "platform/ui/CellReusePool.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/foundation/IndexPath.h"

#include <QList>
#include <QMap>
#include <QSizeF>
#include <QWidget>
#include <functional>

namespace platform {

class CollectionView;
class SightWatch;

class CollectionViewDataSource
{
public:
    virtual ~CollectionViewDataSource() = default;
    virtual int numberOfItemsInSection(CollectionView *collectionView, int section) = 0;
    virtual CollectionViewCell *cellForItemAtIndexPath(CollectionView *collectionView, const IndexPath &indexPath) = 0;
};

// The flow layout's questions; the defaults are the phone's (50 × 50 items, 10 points apart).
class CollectionViewDelegateFlowLayout
{
public:
    virtual ~CollectionViewDelegateFlowLayout() = default;
    virtual QSizeF sizeForItemAtIndexPath(CollectionView *collectionView, const IndexPath &indexPath);
    virtual double minimumInteritemSpacingForSectionAtIndex(CollectionView *collectionView, int section);
    virtual double minimumLineSpacingForSectionAtIndex(CollectionView *collectionView, int section);
};

class CollectionView : public QWidget
{
    Q_OBJECT
public:
    using CellFactory = std::function<CollectionViewCell *()>;

    explicit CollectionView(QWidget *parent = nullptr);
    ~CollectionView() override;

    // Neither is owned; both must outlive the view or be reset first.
    void setDataSource(CollectionViewDataSource *dataSource) { m_dataSource = dataSource; }
    void setDelegate(CollectionViewDelegateFlowLayout *delegate) { m_delegate = delegate; }

    void registerNib(const QString &identifier, CellFactory factory);
    // A free cell of the kind, else a new one from its nib; nullptr when no nib is registered.
    CollectionViewCell *dequeueReusableCellWithReuseIdentifier(const QString &identifier, const IndexPath &indexPath);

    void reloadData();

    int numberOfItemsInSection(int section) const { return section == 0 ? int(m_frames.size()) : 0; }
    // Only items in sight have a cell; nullptr for the others.
    CollectionViewCell *cellForItemAtIndexPath(const IndexPath &indexPath) const;
    QList<CollectionViewCell *> visibleCells() const;
    QSize contentSize() const { return m_contentSize; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutItems();
    void fillItemsInSight();
    void recycleItem(int item);

    CollectionViewDataSource *m_dataSource = nullptr;
    CollectionViewDelegateFlowLayout *m_delegate = nullptr;
    CellReusePool<CollectionViewCell> m_pool;
    QList<QRect> m_frames;                   // of every item
    QMap<int, CollectionViewCell *> m_cells; // item → its cell, for the items in sight
    QSize m_contentSize;
    SightWatch *m_sight = nullptr;
};

} // namespace platform
