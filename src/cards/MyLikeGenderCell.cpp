/*
 * Implements the gender-interest table row that serves as its own grid's data source and layout
 * delegate. The constructor builds the title, the grid and the divider, then calls awakeFromNib to
 * register the pill type and set the grid's starting height. Each pill shows the label for its id,
 * looked up in genders_list_array. The grid's height is the larger of the constraint and the room
 * the row leaves, and it is recomputed when the row resizes or the constraint changes.
 */
#include "cards/MyLikeGenderCell.h"

#include "cards/GenderInterests.h"
#include "cards/GenderListCell.h"
#include "core/ui/LayoutConstraint.h"
#include "core/ui/ScreenChrome.h"
#include "platform/foundation/Foundation.h"
#include "platform/ui/View.h"

#include <QLabel>
#include <QPushButton>

namespace {
// The grid starts 40 below the row's top, under the title at y 10 that is 24 tall.
constexpr int kCollectionTop = 40;
}

MyLikeGenderCell::MyLikeGenderCell(QWidget *parent) : platform::TableViewCell(kIdentifier, parent)
{
    lbl_title = ScreenChrome::makeLabel(this, QStringLiteral("lbl_title"), 12);
    lbl_title->setText(QStringLiteral("I like"));
    lbl_title->setStyleSheet(QStringLiteral("color: #777777;"));
    collectionCell = new platform::CollectionView(this);
    collectionCell->setObjectName(QStringLiteral("collectionCell"));
    collectionCell->setDataSource(this);
    collectionCell->setDelegate(this);
    lbl_bottom_line = new QLabel(this);
    lbl_bottom_line->setObjectName(QStringLiteral("lbl_bottom_line"));
    platform::setBackgroundColor(lbl_bottom_line, QColor(0xdd, 0xdd, 0xdd));
    constraint_CollectionHeight = new LayoutConstraint(0, this);
    // Changing the constant lays the row out again.
    connect(constraint_CollectionHeight, &LayoutConstraint::constantChanged, this, &MyLikeGenderCell::layoutContent);
    awakeFromNib();
}

void MyLikeGenderCell::awakeFromNib()
{
    // Registered before any dequeue: the static_cast in cellForItemAtIndexPath depends on this
    // queue making GenderListCell objects.
    collectionCell->registerNib(GenderListCell::kIdentifier, [] { return new GenderListCell; });
    // One pill line, 50 tall, is the grid's starting minimum.
    constraint_CollectionHeight->setConstant(kItemHeight);
}

int MyLikeGenderCell::numberOfItemsInSection(platform::CollectionView *, int)
{
    return array_data.size();
}

platform::CollectionViewCell *MyLikeGenderCell::cellForItemAtIndexPath(platform::CollectionView *collectionView,
                                                                       const platform::IndexPath &indexPath)
{
    auto *cell = static_cast<GenderListCell *>(
        collectionView->dequeueReusableCellWithReuseIdentifier(GenderListCell::kIdentifier, indexPath));
    // Each dequeued pill is painted blue with white text again.
    platform::setBackgroundColor(cell->btn_gender, QColor::fromRgbF(16 / 255.0, 123 / 255.0, 229 / 255.0, 1.0));
    QPalette palette = cell->btn_gender->palette();
    palette.setColor(QPalette::ButtonText, Qt::white);
    cell->btn_gender->setPalette(palette);
    if (!array_data.isEmpty()) {
        // An id can be text or a number. An id from 1 to 10 that the label list can index gets its
        // label, so id 3 shows "Gay" when index 0 holds "". Any other id leaves the title empty,
        // as prepareForReuse left it.
        const qint64 id = platform::integerValue(array_data.at(indexPath.item()));
        if (id >= GenderInterests::kFirstId && id <= GenderInterests::kLastId && id < genders_list_array.size())
            cell->btn_gender->setText(genders_list_array.at(int(id)));
    }
    return cell;
}

QSizeF MyLikeGenderCell::sizeForItemAtIndexPath(platform::CollectionView *collectionView, const platform::IndexPath &)
{
    // A third of the width less 5, with zero spacing, so three pills fit on a line: a 330-wide
    // grid gives 105 each.
    return QSizeF(collectionView->width() / 3.0 - 5, kItemHeight);
}

double MyLikeGenderCell::minimumInteritemSpacingForSectionAtIndex(platform::CollectionView *, int)
{
    return 0;
}

double MyLikeGenderCell::minimumLineSpacingForSectionAtIndex(platform::CollectionView *, int)
{
    return 0;
}

void MyLikeGenderCell::resizeEvent(QResizeEvent *event)
{
    platform::TableViewCell::resizeEvent(event);
    layoutContent();
}

// The grid takes the row's height below the title when the row is taller than the constraint.
void MyLikeGenderCell::layoutContent()
{
    // A 170-tall row gives max(50, 170 - 40 - 5) = 125.
    const int gridHeight = qMax(qRound(constraint_CollectionHeight->constant()), height() - kCollectionTop - 5);
    lbl_title->setGeometry(15, 10, width() - 30, 24);
    collectionCell->setGeometry(10, kCollectionTop, width() - 20, gridHeight);
    // A 1-pixel divider along the row's bottom edge.
    lbl_bottom_line->setGeometry(15, height() - 1, width() - 30, 1);
}
