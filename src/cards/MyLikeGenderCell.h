/*
 * The owner sets genders_list_array and array_data and then reloads collectionCell, as the
 * friendly card does. Cells made by the grid's queue must be GenderListCell objects for the grid
 * to work.
 */
#pragma once
// The friendly card's row of gender interests: one pill per id, three to a line.
#include "platform/ui/CollectionView.h"
#include "platform/ui/TableViewCell.h"

#include <QJsonArray>
#include <QStringList>

class LayoutConstraint;
class QLabel;

class MyLikeGenderCell : public platform::TableViewCell,
                         public platform::CollectionViewDataSource,
                         public platform::CollectionViewDelegateFlowLayout
{
    Q_OBJECT
public:
    static inline const QString kIdentifier = QStringLiteral("MyLikeGenderCell");
    // The height of one pill line and the grid's starting minimum height.
    static constexpr double kItemHeight = 50;

    explicit MyLikeGenderCell(QWidget *parent = nullptr);

    QJsonArray array_data;           // the ids shown, texts or numbers
    QStringList genders_list_array;  // the labels by id; index 0 is ""
    QLabel *lbl_title = nullptr;
    platform::CollectionView *collectionCell = nullptr;
    QLabel *lbl_bottom_line = nullptr;
    // Holds the grid's minimum height; a change to its constant lays the row out again.
    LayoutConstraint *constraint_CollectionHeight = nullptr;

    int numberOfItemsInSection(platform::CollectionView *collectionView, int section) override;
    platform::CollectionViewCell *cellForItemAtIndexPath(platform::CollectionView *collectionView,
                                                         const platform::IndexPath &indexPath) override;
    QSizeF sizeForItemAtIndexPath(platform::CollectionView *collectionView, const platform::IndexPath &indexPath) override;
    double minimumInteritemSpacingForSectionAtIndex(platform::CollectionView *collectionView, int section) override;
    double minimumLineSpacingForSectionAtIndex(platform::CollectionView *collectionView, int section) override;

protected:
    void awakeFromNib();
    void resizeEvent(QResizeEvent *event) override;

private:
    // Places the title, the grid and the divider from the row's current size.
    void layoutContent();
};
