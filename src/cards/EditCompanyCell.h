#pragma once
// One work-experience row of the business card editor: the company, the years, and a button that
// removes the row. The editor fills it and reacts to its fields and its button.
#include "platform/ui/TableViewCell.h"

class QLabel;
class QLineEdit;
class QPushButton;

class EditCompanyCell : public platform::TableViewCell
{
    Q_OBJECT
public:
    static inline const QString kIdentifier = QStringLiteral("EditCompanyCell");
    // The field's identifier, as the editor tells its fields apart: "Company" or "Exp".
    static constexpr char kIdentifierProperty[] = "accessibilityIdentifier";
    static inline const QString kCompanyIdentifier = QStringLiteral("Company");
    static inline const QString kExperienceIdentifier = QStringLiteral("Exp");

    explicit EditCompanyCell(QWidget *parent = nullptr);

    static QString identifierOf(const QWidget *field);

    QLineEdit *txt_name = nullptr;
    QLineEdit *txt_experience = nullptr;
    QPushButton *btn_delete = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_companyCaption = nullptr;
    QLabel *m_experienceCaption = nullptr;
    QWidget *m_bottomLine = nullptr;
};
