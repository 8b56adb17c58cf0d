/*
 * Builds one work-experience row: captioned company and years fields, a delete button and a thin
 * bottom rule, all placed by hand whenever the cell is resized. Each field carries a string
 * property that identifierOf reads back, so one handler shared by many rows can tell whether a
 * company or a years field finished editing.
 */
#include "cards/EditCompanyCell.h"

#include "cards/CardEditorForm.h"
#include "platform/ui/View.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace CardEditorForm;

// Every child is made with an empty frame; resizeEvent sets the real geometry once the cell knows
// its width.
EditCompanyCell::EditCompanyCell(QWidget *parent) : platform::TableViewCell(kIdentifier, parent)
{
    m_companyCaption = makeCaption(this, QStringLiteral("companyCaption"), QStringLiteral("Company Name"), QRect());
    txt_name = makeField(this, QStringLiteral("txt_name"), QStringLiteral("Company Name"), QRect());
    txt_name->setProperty(kIdentifierProperty, kCompanyIdentifier);
    m_experienceCaption =
        makeCaption(this, QStringLiteral("experienceCaption"), QStringLiteral("Experience (years)"), QRect());
    txt_experience = makeField(this, QStringLiteral("txt_experience"), QStringLiteral("Years"), QRect());
    txt_experience->setProperty(kIdentifierProperty, kExperienceIdentifier);
    txt_experience->setInputMethodHints(Qt::ImhDigitsOnly);
    btn_delete = makeTextButton(this, QStringLiteral("Delete"), QStringLiteral("btn_delete"), QRect(), true);
    m_bottomLine = new QWidget(this);
    m_bottomLine->setObjectName(QStringLiteral("bottomLine"));
    platform::setBackgroundColor(m_bottomLine, QColor(0xdd, 0xdd, 0xdd));
}

// A null field, or one without the property, gives an empty string, which matches neither
// kCompanyIdentifier nor kExperienceIdentifier.
QString EditCompanyCell::identifierOf(const QWidget *field)
{
    return field ? field->property(kIdentifierProperty).toString() : QString();
}

// Left offsets are fixed and widths follow the cell. At a width of 375 the name field is 345 wide,
// the delete button starts at x 285, and the rule sits on the cell's last pixel row.
void EditCompanyCell::resizeEvent(QResizeEvent *event)
{
    platform::TableViewCell::resizeEvent(event);
    const int w = width();
    m_companyCaption->setGeometry(15, 14, w - 110, kCaptionHeight);
    btn_delete->setGeometry(w - 90, 8, 75, 28);
    txt_name->setGeometry(15, 36, w - 30, kFieldHeight);
    m_experienceCaption->setGeometry(15, 84, w - 30, kCaptionHeight);
    txt_experience->setGeometry(15, 106, 140, kFieldHeight);
    m_bottomLine->setGeometry(15, height() - 1, w - 30, 1);
}
