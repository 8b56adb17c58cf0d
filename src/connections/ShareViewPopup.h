#pragma once
// Covers the screen and asks which of another person's cards to open: the business card or the
// friendly card, over the signed-in user's own two photos. Reports the choice to the list that
// opened it and goes.
#include "connections/ShareCardDelegates.h"

#include <QWidget>

class QAbstractButton;
class QLabel;
class QPushButton;

namespace platform {
class ImageView;
}

class ShareViewPopup : public QWidget
{
    Q_OBJECT
public:
    explicit ShareViewPopup(QWidget *parent = nullptr);

    void ClickOnCard(QAbstractButton *sender);
    void SubmitClick();
    void CloseClick();

    int variation_id = -1;             // -1 none yet, 0 business, 1 friendly
    // The list that opened it; the list closes the popup when it goes itself.
    ShareCardDelegates *delegates = nullptr;

    QLabel *lbl_popup_title = nullptr;
    QLabel *lbl_popup_share_message_1 = nullptr;
    QPushButton *btn_share = nullptr;
    QPushButton *btn_business = nullptr;
    QPushButton *btn_friendly = nullptr;
    platform::ImageView *img_business = nullptr;
    platform::ImageView *img_friendly = nullptr;
    QWidget *img_business_tick = nullptr;
    QWidget *img_friendly_tick = nullptr;

private:
    // Done once, as the popup is made to be shown (a popup is made for each opening), never on
    // a repaint: a repaint would throw away the choice.
    void resetAndFill();
    void markTick(QWidget *tick, bool chosen);
};
