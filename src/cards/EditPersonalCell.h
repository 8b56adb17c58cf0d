#pragma once
// One hobby row of the friendly card editor: the hobby's text field and its delete button.
#include "platform/ui/TableViewCell.h"

class QLineEdit;
class QPushButton;

class EditPersonalCell : public platform::TableViewCell
{
    Q_OBJECT
public:
    static inline const QString kIdentifier = QStringLiteral("EditPersonalCell");

    explicit EditPersonalCell(QWidget *parent = nullptr);

    QLineEdit *txt_name = nullptr;
    QPushButton *btn_delete = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_box = nullptr;
};
