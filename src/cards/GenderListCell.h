#pragma once
// One gender-interest pill of a grid: a button on a back panel. Woken from its nib, the button
// becomes a pill with a light grey border.
#include "platform/ui/CollectionViewCell.h"

class QPushButton;

class GenderListCell : public platform::CollectionViewCell
{
    Q_OBJECT
public:
    static inline const QString kIdentifier = QStringLiteral("GenderListCell");
    static constexpr int kButtonHeight = 34;

    explicit GenderListCell(QWidget *parent = nullptr);

    QWidget *view_back = nullptr;
    QPushButton *btn_gender = nullptr;

    // A reused pill starts without a title: an id without a label shows none.
    void prepareForReuse() override;

protected:
    void awakeFromNib();
    void resizeEvent(QResizeEvent *event) override;
};
