#pragma once
// What the country picker overlay tells the screen that shows it: the row of the store's country
// list that the user chose.
class PickerCustomDelegates
{
public:
    virtual ~PickerCustomDelegates() = default;
    virtual void PickerSelect_clickedIndexPath(int row) = 0;
};
