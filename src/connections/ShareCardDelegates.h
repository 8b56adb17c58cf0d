#pragma once
// What the card chooser reports to the list that opened it: the card to open (0 business,
// 1 friendly).
class ShareCardDelegates
{
public:
    virtual ~ShareCardDelegates() = default;
    virtual void ShowSHarePopUpClickOption(int variation) = 0;
};
