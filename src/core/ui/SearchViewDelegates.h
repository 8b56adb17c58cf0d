#pragma once
// What the country search tells the screen that opened it: the country the user chose.
#include "core/store/CountryModel.h"

#include <memory>

class SearchViewDelegates
{
public:
    virtual ~SearchViewDelegates() = default;
    virtual void SearchSelected_CountryIndexPath(const std::shared_ptr<CountryModel> &country) = 0;
};
