#pragma once
// One business card, read-only: the signed-in user's own, or another person's when str_type is
// "home" (str_share is then that person's customer id). Fetched at load, again when an editor has
// flagged a change, and again after a token refresh for "BusinessCard".
#include "cards/BusinessCardDelegate.h"
#include "cards/CardScreenParts.h"
#include "platform/TableView.h"
#include "platform/ViewController.h"

#include <QJsonArray>
#include <QJsonObject>

class LayoutConstraint;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace platform {
class ImageView;
struct Notification;
}

class BusinessCardVC : public platform::ViewController,
                       public platform::TableViewDataSource,
                       public platform::TableViewDelegate,
                       public BusinessCardDelegate
{
    Q_OBJECT
    Q_PROPERTY(QString str_type MEMBER str_type)
    Q_PROPERTY(QString str_share MEMBER str_share)
public:
    static constexpr double kRowHeight = 60;
    static constexpr double kCardImageHeight = 180;

    // Set by the opener before the push.
    QString str_type;
    QString str_share;

    // Outlets.
    QWidget *view_header = nullptr;
    QWidget *view_sub_header = nullptr;
    QWidget *top_view = nullptr;
    QWidget *middle_view = nullptr;
    QWidget *bottom_view = nullptr;
    QWidget *view_businessCard = nullptr;
    platform::ImageView *img_icon = nullptr;
    platform::ImageView *img_businessCard = nullptr;
    QLabel *lbl_name = nullptr;
    QLineEdit *txt_job_title = nullptr;
    QLineEdit *txt_email = nullptr;
    QLineEdit *txt_mobile = nullptr;
    QLineEdit *txt_location = nullptr;
    platform::TableView *tbl_list = nullptr;
    QPushButton *btn_edit = nullptr;
    LayoutConstraint *bottomView_HConstraints = nullptr;
    LayoutConstraint *CardView_HConstraints = nullptr;

    // Screen state.
    QJsonArray array_list;
    QString str_business_card_url; // null before the first answer

    // Actions.
    void BackClick(QObject *sender);
    void EditClick(QObject *sender);
    void ChatClicK(QObject *sender);
    void ViewBusinessCardClicK(QObject *sender);
    void ProfileClicK(QObject *sender);

    void EditCardOption(const QPixmap &image) override;
    void DeleteCardOption(const QPixmap &image) override;

    void GetBusinessProfile_HTTPConnaction();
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
    double experienceHeight() const;
    void layoutPass();
    void placeViews();

    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    bool m_ownCardFetched = false;
    CardScreenParts::DeferredLayout m_layout{this, [this] { layoutPass(); }};
};
