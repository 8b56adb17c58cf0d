/*
 * Builds the table cell for one hobby row: a box holding a single-line field, with a red Delete
 * button beside it. Both are laid out again on every resize, so they fill the width and stay
 * vertically centred.
 */
#include "cards/EditPersonalCell.h"

#include "core/ui/AccountForm.h"

#include <QLineEdit>
#include <QPushButton>

namespace {
constexpr int kFieldHeight = 44;
constexpr int kDeleteWidth = 70;
}

// These first positions only hold until resizeEvent places the parts from the cell's real size.
EditPersonalCell::EditPersonalCell(QWidget *parent) : platform::TableViewCell(kIdentifier, parent)
{
    m_box = AccountForm::makeBox(this, QStringLiteral("view_hobby"), QRect(15, 28, 250, kFieldHeight), 0);
    txt_name = AccountForm::makeField(m_box, QStringLiteral("txt_name"), QStringLiteral("Hobby"));
    btn_delete = AccountForm::makeButton(this, QStringLiteral("Delete"), QStringLiteral("btn_delete"),
                                         QRect(0, 28, kDeleteWidth, kFieldHeight));
    btn_delete->setFlat(true);
    btn_delete->setStyleSheet(QStringLiteral("color: #c0392b;"));
}

void EditPersonalCell::resizeEvent(QResizeEvent *event)
{
    platform::TableViewCell::resizeEvent(event);
    // At the hobby row height of 100, the 44-high field sits at y 28, matching the first
    // placement.
    const int top = (height() - kFieldHeight) / 2;
    // A 375-wide cell gives a 270-wide box ending at x 285, followed by a 5 gap and the button at
    // x 290.
    m_box->setGeometry(15, top, width() - 30 - kDeleteWidth - 5, kFieldHeight);
    txt_name->setGeometry(12, 0, m_box->width() - 24, kFieldHeight);
    btn_delete->setGeometry(width() - 15 - kDeleteWidth, top, kDeleteWidth, kFieldHeight);
}
