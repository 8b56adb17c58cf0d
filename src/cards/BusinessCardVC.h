#pragma once
// One business card, read-only (see CardScreen): the work experience in the titled panel, and the
// photographed business card under it, which opens full size when tapped.
#include "cards/BusinessCardDelegate.h"
#include "cards/CardScreen.h"

#include <QJsonArray>

class BusinessCardVC : public CardScreen, public BusinessCardDelegate
{
    Q_OBJECT
public:
    static constexpr double kRowHeight = 60;
    static constexpr double kCardImageHeight = 180;

    BusinessCardVC();

    // Outlets.
    QWidget *view_businessCard = nullptr;
    platform::ImageView *img_businessCard = nullptr;
    platform::TableView *tbl_list = nullptr;
    LayoutConstraint *CardView_HConstraints = nullptr;

    // Screen state.
    QJsonArray array_list;
    QString str_business_card_url; // null before the first answer

    // Actions.
    void ViewBusinessCardClicK(QObject *sender);
    void ProfileClicK(QObject *sender);

    void EditCardOption(const QPixmap &image) override;
    void DeleteCardOption(const QPixmap &image) override;

    void GetBusinessProfile_HTTPConnaction() { fetchCard(); }

    int numberOfRowsInSection(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &indexPath) override;
    double heightForRowAtIndexPath(platform::TableView *tableView, const platform::IndexPath &indexPath) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void showCard(const QJsonObject &d) override; // the scrubbed card
    int placeLowerViews(int y, int panelWidth) override;

private:
    double experienceHeight() const;
};
