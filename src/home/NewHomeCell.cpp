/*
 * Builds one row of the nearby list at fixed coordinates, in a 375 by 110 cell. All widgets sit
 * inside a white panel. The constructor creates the photo, the texts, the two badges and the
 * select button, and then awakeFromNib styles the photo and the panel.
 */
#include "home/NewHomeCell.h"

#include "core/ui/ViewShadowBorder.h"
#include "home/PlainLabel.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

#include <QLabel>
#include <QPushButton>

using namespace platform;

namespace {
QPushButton *badge(QWidget *parent, const QString &name, const QString &text, const QColor &colour)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(0, 74, 64, 20);
    // colour.name() gives "#rrggbb", so QColor(60, 60, 60) becomes "#3c3c3c" in the sheet.
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; background-color: %1; border-radius: 4px;"
                                         " font-size: 10px; }")
                              .arg(colour.name()));
    return button;
}
} // namespace

// The row's layout (the nib): a rounded panel with the photo left, texts in the middle, the
// select button right and the badges under the texts.
NewHomeCell::NewHomeCell() : TableViewCell(kIdentifier)
{
    resize(375, 110);
    view_back = new QWidget(this);
    view_back->setObjectName(QStringLiteral("view_back"));
    // Inset 10 on each side of the 375-wide row and 6 above and below: 6 + 98 + 6 = 110.
    view_back->setGeometry(10, 6, 355, 98);
    setBackgroundColor(view_back, Qt::white);

    img_icon = new ImageView(view_back);
    img_icon->setObjectName(QStringLiteral("img_icon"));
    img_icon->setContentMode(ImageView::ScaleAspectFill);
    // The photo's 70-pixel height at y 14 leaves 14 below it in the 98-high panel, so it is
    // centred vertically.
    img_icon->setGeometry(10, 14, 70, 70);

    lbl_title = plainLabel(view_back, QStringLiteral("lbl_title"), QRect(92, 12, 200, 22), 16, true);
    lbl_sub_title = plainLabel(view_back, QStringLiteral("lbl_sub_title"), QRect(92, 34, 200, 18), 13, false);
    lbl_i_shared = plainLabel(view_back, QStringLiteral("lbl_i_shared"), QRect(92, 74, 56, 20), 10, false);
    lbl_i_shared->setText(QStringLiteral("I shared:"));

    btn_friendly = badge(view_back, QStringLiteral("btn_friendly"), QStringLiteral("Friendly"), QColor(200, 70, 110));
    btn_business = badge(view_back, QStringLiteral("btn_business"), QStringLiteral("Business"), QColor(60, 60, 60));

    btn_add = new QPushButton(view_back);
    btn_add->setObjectName(QStringLiteral("btn_add"));
    btn_add->setFlat(true);
    // This 40-pixel button runs from x 305 to 345, 10 from the panel's right edge. Its y of 29
    // puts its centre at 49, the panel's middle.
    btn_add->setGeometry(305, 29, 40, 40);
    btn_add->setIconSize(QSize(30, 30));

    // Runs last, when every widget it styles already exists.
    awakeFromNib();
}

void NewHomeCell::awakeFromNib()
{
    // masksToBounds clips the aspect-filled photo to the rounded corners. The layer values take
    // effect only through applyLayer.
    layerOf(img_icon).cornerRadius = 10.0;
    layerOf(img_icon).masksToBounds = true;
    applyLayer(img_icon);
    assignShdowOpacity(0, QSizeF(0, 0), Qt::transparent, 0, 10.0, Qt::lightGray, 0.5, view_back);
}
