#pragma once
// One personal card ("Friendly Card"), read-only: the signed-in user's own, or another person's
// when str_type is "home" (str_share is then that person's customer id). Fetched at load, again
// when an editor has flagged a change, and again after a token refresh for "PersonalCard".
#include "cards/CardScreenParts.h"
#include "platform/TableView.h"
#include "platform/ViewController.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPixmap>
#include <QStringList>
#include <optional>

class LayoutConstraint;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

namespace platform {
class ImageView;
struct Notification;
}

class FriendlyCardVC : public platform::ViewController,
                       public platform::TableViewDataSource,
                       public platform::TableViewDelegate
{
    Q_OBJECT
    Q_PROPERTY(QString str_type MEMBER str_type)
    Q_PROPERTY(QString str_share MEMBER str_share)
public:
    static constexpr double kFirstCellHeight = 70;
    static constexpr double kHobbyRowHeight = 50;
    static constexpr double kMoreRowHeight = 70;

    // Set by the opener before the push.
    QString str_type;
    QString str_share;

    // Outlets.
    QWidget *view_header = nullptr;
    QWidget *view_sub_header = nullptr;
    QWidget *top_view = nullptr;
    QWidget *middle_view = nullptr;
    QWidget *bottom_view = nullptr;
    QWidget *more_view = nullptr;
    platform::ImageView *img_icon = nullptr;
    QLabel *lbl_name = nullptr;
    QLineEdit *txt_job_title = nullptr;
    QLineEdit *txt_email = nullptr;
    QLineEdit *txt_mobile = nullptr;
    QLineEdit *txt_location = nullptr;
    platform::TableView *hobby_tbl_list = nullptr;
    platform::TableView *more_tbl_list = nullptr;
    QPushButton *btn_edit = nullptr;
    QWidget *view_status_popup = nullptr;
    platform::ImageView *img_status_popup = nullptr;
    QPlainTextEdit *txt_status_popup = nullptr;
    LayoutConstraint *bottomView_HConstraints = nullptr;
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
    void BackClick(QObject *sender);
    void EditClick(QObject *sender);
    void ChatClicK(QObject *sender);
    void StatusProfileClicK(QObject *sender);
    void CloseStatusProfileClicK(QObject *sender);

    void GetPersonalProfile_HTTPConnaction();
    void UpdateTokenNotificationMethod(const platform::Notification &notification);

    int numberOfRowsInSection(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &indexPath) override;
    double heightForRowAtIndexPath(platform::TableView *tableView, const platform::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView *tableView, const platform::IndexPath &indexPath) override;

    // Another person's card: its answer never becomes the source of the own-card editor.
    bool isOtherPersonsCard() const { return str_type == QLatin1String("home"); }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    virtual void viewDidLayoutSubviews();
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void InitialSetUp();
    void showCard(const QJsonObject &d); // the scrubbed card
    void layoutPass();
    void placeViews();

    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    QLabel *m_hobbyTitle = nullptr;
    bool m_ownCardFetched = false;
    CardScreenParts::DeferredLayout m_layout{this, [this] { layoutPass(); }};
};
