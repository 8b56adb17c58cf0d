#pragma once
// One personal card ("Friendly Card"), read-only (see CardScreen): the hobbies in the titled panel,
// a three-row table of who the person likes and their relationship under it, and a status pop-up
// opened from the sub-header.
#include "cards/CardScreen.h"

#include <QJsonArray>
#include <QPixmap>
#include <QStringList>
#include <optional>

class QPlainTextEdit;

class FriendlyCardVC : public CardScreen
{
    Q_OBJECT
public:
    static constexpr double kFirstCellHeight = 70;
    static constexpr double kHobbyRowHeight = 50;
    static constexpr double kMoreRowHeight = 70;

    FriendlyCardVC();

    // Outlets.
    QWidget *more_view = nullptr;
    platform::TableView *hobby_tbl_list = nullptr;
    platform::TableView *more_tbl_list = nullptr;
    QWidget *view_status_popup = nullptr;
    platform::ImageView *img_status_popup = nullptr;
    QPlainTextEdit *txt_status_popup = nullptr;
    LayoutConstraint *moreView_HConstraints = nullptr;

    // Screen state.
    QStringList genders_list;
    QStringList hobby_array_list;
    QJsonArray gender_array_list;
    QString str_single_married;
    QString str_open_close;
    double firstCellHeight = kFirstCellHeight;
    std::optional<QPixmap> data_pop_img;

    // Actions.
    void StatusProfileClicK(QObject *sender);
    void CloseStatusProfileClicK(QObject *sender);

    void GetPersonalProfile_HTTPConnaction() { fetchCard(); }

    int numberOfRowsInSection(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &indexPath) override;
    double heightForRowAtIndexPath(platform::TableView *tableView, const platform::IndexPath &indexPath) override;

protected:
    void loadView() override;
    void addSubHeaderButtons() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void showCard(const QJsonObject &d) override; // the scrubbed card
    int placeLowerViews(int y, int panelWidth) override;
};
