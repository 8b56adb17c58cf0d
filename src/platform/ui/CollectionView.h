#pragma once
// A small grid of items in one section, laid out as the phone's flow layout does: items left to
// right at their delegate's size and spacings, a new line when the next one does not fit. Every
// item has a cell (the grids here hold a handful); cells come from registered nibs and are reused
// on reload. The view does not scroll: contentSize() tells the height its items need.
#include "platform/ui/CellReusePool.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/foundation/IndexPath.h"

#include <QList>
#include <QSizeF>
#include <QWidget>
#include <functional>

namespace platform {

class CollectionView;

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

    // Neither is owned; both must outlive the view or be reset first.
    void setDataSource(CollectionViewDataSource *dataSource) { m_dataSource = dataSource; }
    void setDelegate(CollectionViewDelegateFlowLayout *delegate) { m_delegate = delegate; }

    void registerNib(const QString &identifier, CellFactory factory);
    // A free cell of the kind, else a new one from its nib; nullptr when no nib is registered.
    CollectionViewCell *dequeueReusableCellWithReuseIdentifier(const QString &identifier, const IndexPath &indexPath);

    void reloadData();

    int numberOfItemsInSection(int section) const { return section == 0 ? m_cells.size() : 0; }
    CollectionViewCell *cellForItemAtIndexPath(const IndexPath &indexPath) const;
    QList<CollectionViewCell *> visibleCells() const;
    QSize contentSize() const { return m_contentSize; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutItems();

    CollectionViewDataSource *m_dataSource = nullptr;
    CollectionViewDelegateFlowLayout *m_delegate = nullptr;
    CellReusePool<CollectionViewCell> m_pool;
    QList<CollectionViewCell *> m_cells; // by item; nullptr where the data source gave none
    QSize m_contentSize;
};

} // namespace platform
