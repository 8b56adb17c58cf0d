#pragma once
// What the side menu reports: the tapped row's number as decimal text ("0" to "11").
#include <QString>

class sliderMenuDelegates
{
public:
    virtual ~sliderMenuDelegates() = default;
    virtual void sliderMenu_clickedIndexPath(const QString &indexPath) = 0;
};
