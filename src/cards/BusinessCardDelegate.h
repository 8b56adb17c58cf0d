#pragma once
// What the card image overlay reports to its owner: the user chose to edit or to remove the card
// image shown.
#include <QPixmap>

class BusinessCardDelegate
{
public:
    virtual ~BusinessCardDelegate() = default;
    virtual void EditCardOption(const QPixmap &image) = 0;
    virtual void DeleteCardOption(const QPixmap &image) = 0;
};
