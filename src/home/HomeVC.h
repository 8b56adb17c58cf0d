#pragma once
// The signed-in user's main screen: the discoverable switch that opens the live channel, the
// people nearby merged by person, search and selection, sharing a card with the ticked people,
// opening another person's card, and (through the side menu) the default card, logout and the
// end of an expired session.
#include "home/ShareAnswers.h"
#include "home/sliderMenuDelegates.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QTimer>

class AppDelegate;
class QAbstractButton;
class NewHomeCell;
class QLabel;
class QLineEdit;
class QPushButton;
class SearchBar;
class SliderVC;

namespace platform {
class GestureRecognizer;
class ImageView;
class Switch;
class UserDefaults;
} // namespace platform

class HomeVC : public platform::ViewController,
               public platform::TableViewDataSource,
               public platform::TableViewDelegate,
               public sliderMenuDelegates
{
    Q_OBJECT
public:
    HomeVC();
    ~HomeVC() override;

    // Nearby people and selection.
    void UpdateUserDetailsOnLogin(const QJsonObject &record);
    void InitialSetUp();
    void BluetoothOn_Off();
    void receivedSocketData(const QJsonObject &message);
    void locationNotification();
    void SwipeLeft(platform::GestureRecognizer *gesture);
    void SelectContactToShare(QAbstractButton *sender);
    void Search_Or_Close();
    void ChangeSearchViewStatus();
    void SearchText();
    void UpdateSeatchResult();
    void ClearSearchText();

    int numberOfRowsInSection(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &indexPath) override;
    double heightForRowAtIndexPath(platform::TableView *tableView, const platform::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView *tableView, const platform::IndexPath &indexPath) override;

    // Sharing and viewing cards.
    void ShareNowClicK();
    void OpenPopUp();
    void ValueDisplayBasedOnShareType(bool viewMode);
    void BusinessCardClicK();
    void FriendlyCardClicK();
    void FInalShareClicK();
    void Ok_Popup_Click();
    void Close_Popup_Click();
    void ChatClicK() {}
    void GradientColorToLabel();

    // Default card, logout and session expiry.
    void sliderMenu_clickedIndexPath(const QString &indexPath) override;
    void GetDefaultProfile_HTTPConnaction(const QString &unused);
    void select_default_profile(QAbstractButton *sender);
    void submit_default_profile();
    void SubmitDefaultProfile_HTTPConnaction(const QString &body);
    void LogOut_HTTPConnaction(const QString &body);
    void TokenExpiredLogin();
    void UpdateTokenNotificationMethod(const QString &tag);

    // State, in declaration order.
    int business_id = 0;
    int friendly_id = 0;
    QList<QJsonObject> array_update_list;
    QList<QJsonObject> array_total_list;
    QList<QJsonObject> temp_array;
    SliderVC *sliderVC = nullptr;
    AppDelegate *appDel = nullptr;
    bool search_or_close = false;
    bool share_type_change = false;
    QString Str_selected_user_id;
    int default_profile_id = 0;
    int default_variation_id = 3;
    QString str_default_profile_json;
    platform::UserDefaults *defaults = nullptr;

    // Outlets: list and header.
    platform::TableView *tbl_list = nullptr;
    QWidget *view_empty_array = nullptr;
    QLabel *lbl_toast_message = nullptr;
    QWidget *view_header = nullptr;
    QWidget *view_sub_header = nullptr;
    platform::Switch *switch_controll = nullptr;
    QPushButton *btn_bluetooth = nullptr;
    QPushButton *btn_share_now = nullptr;
    QPushButton *btn_menu = nullptr;
    // Search: the bar's own views.
    SearchBar *searchBar = nullptr;
    QWidget *view_search = nullptr;
    QLineEdit *txt_search = nullptr;
    QPushButton *btn_search = nullptr;
    QPushButton *btn_clear = nullptr;
    QWidget *swipe_view = nullptr;
    // The chooser.
    QWidget *view_popup_hide = nullptr;
    QWidget *view_share_popup_1 = nullptr;
    QWidget *view_share_popup_2 = nullptr;
    QLabel *lbl_popup_title = nullptr;
    QLabel *lbl_popup_share_message_1 = nullptr;
    QLabel *lbl_popup_share_message_2 = nullptr;
    platform::ImageView *img_friendly = nullptr;
    platform::ImageView *img_business = nullptr;
    QPushButton *btn_friendly = nullptr;
    QPushButton *btn_business = nullptr;
    QWidget *img_friendly_tick = nullptr;
    QWidget *img_business_tick = nullptr;
    QPushButton *btn_share = nullptr;
    // The default-card panel.
    QWidget *view_default_profile = nullptr;
    QPushButton *btn_default_friendly = nullptr;
    QPushButton *btn_default_business = nullptr;
    QPushButton *btn_default_both = nullptr;

    // The expiry alert while it is on screen.
    platform::AlertController *expiryAlert() const { return m_expiryAlert; }

    // Tests shorten the wait for the answers to a share.
    void setShareAnswerTimeoutForTesting(double seconds) { m_shareAnswerSeconds = seconds; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    // Layout of the scene, the chooser and the default-card panel.
    void buildHeader(QWidget *root);
    void buildList(QWidget *root);
    void buildChooser(QWidget *root);
    void buildDefaultProfilePanel(QWidget *root);
    void layoutList();

    void nearByCustomer(const QJsonObject &response);
    void connectionRequest(const QJsonObject &response);
    void fillRow(NewHomeCell *cell, int row);
    void showTick(QWidget *tick, bool shown);
    // Sends one share message per ticked person, in the order ticked.
    void sendShares();
    // Without an open channel a share cannot go out: says so and closes the chooser.
    bool shareRefusedWithoutChannel();
    void setShareEnabled(bool enabled);
    void shareAnswersMissing();
    void endShareWait();
    // The people of the nearby list whose name holds the search text; all of them without one.
    QList<QJsonObject> searchResult() const;
    void showDefaultChoice(int variation);
    void localSignOut();

    bool m_observingChannel = false;
    // The shares of the last send that the backend confirmed.
    int m_sharesConfirmed = 0;
    ShareAnswers m_shareAnswers;
    QTimer m_shareAnswerWait;
    double m_shareAnswerSeconds = 15.0;
    QPointer<platform::AlertController> m_expiryAlert;
};
