#pragma once
// What the friendly and business card screens share. A card screen shows one card, read-only: the
// signed-in user's own, or another person's when str_type is "home" (str_share is then that
// person's customer id). The page: a header with Back and Edit, a sub-header ending in Chat, and on
// a scrolling page the photo-and-name panel, four field rows and a titled panel with a table; each
// screen adds its own panels under those. The card is fetched at load, again when an editor has
// flagged a change, and again after a token refresh for the screen's retry tag.
#include "cards/CardScreenParts.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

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

class CardScreen : public platform::ViewController,
                   public platform::TableViewDataSource,
                   public platform::TableViewDelegate
{
    Q_OBJECT
    Q_PROPERTY(QString str_type MEMBER str_type)
    Q_PROPERTY(QString str_share MEMBER str_share)
public:
    // Set by the opener before the push.
    QString str_type;
    QString str_share;

    // Outlets.
    QWidget *view_header = nullptr;
    QWidget *view_sub_header = nullptr;
    QWidget *top_view = nullptr;
    QWidget *middle_view = nullptr;
    QWidget *bottom_view = nullptr;
    platform::ImageView *img_icon = nullptr;
    QLabel *lbl_name = nullptr;
    QLineEdit *txt_job_title = nullptr;
    QLineEdit *txt_email = nullptr;
    QLineEdit *txt_mobile = nullptr;
    QLineEdit *txt_location = nullptr;
    QPushButton *btn_edit = nullptr;
    LayoutConstraint *bottomView_HConstraints = nullptr;

    // Actions.
    void BackClick(QObject *sender);
    void EditClick(QObject *sender);
    void ChatClicK(QObject *sender);

    void UpdateTokenNotificationMethod(const platform::Notification &notification);

    // Another person's card: its answer never becomes the source of the own-card editor.
    bool isOtherPersonsCard() const { return str_type == QLatin1String("home"); }

    void didSelectRowAtIndexPath(platform::TableView *tableView, const platform::IndexPath &indexPath) override;

protected:
    // What tells the two cards apart in the shared part of the page.
    struct Page
    {
        QString title;             // of the header
        QString firstFieldCaption; // over txt_job_title
        QString bottomTitle;       // of the titled panel
        QString bottomTitleName;   // the title label's object name
        QString bottomTableName;   // the panel's table's object name
        platform::ViewController *(*openEditor)(platform::ViewController *from); // what Edit opens
        QString ownEndpoint;       // the user's own card
        QString otherEndpoint;     // another person's card, by "customer_id"
        QString retryTag;
    };
    static constexpr int kMargin = 10;
    static constexpr int kSectionTitleHeight = 40;

    explicit CardScreen(Page page);

    // The shared page; a screen adds its own parts after calling it.
    void loadView() override;
    // The sub-header's buttons, left to right; every card ends with Chat.
    virtual void addSubHeaderButtons();
    // The shared set-up: the shadows, the Edit button, the refresh observer, the panel's table.
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    virtual void viewDidLayoutSubviews() = 0;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Sends the card request; the scrubbed card goes to showCard.
    void fetchCard();
    virtual void showCard(const QJsonObject &d) = 0;
    // After an answer for the user's own card: Edit works from it now.
    void ownCardFetched();
    // The card's photo: a backend path or URL, or "" for the placeholder face. The user's own
    // photo is also cached (imageKey in "userDetails", globalImage, the user default defaultsKey).
    void showPhoto(const QString &photo, const QString &imageKey, QString &globalImage, const QString &defaultsKey);

    // Places the screen's own panels from y down; answers the page's height.
    virtual int placeLowerViews(int y, int panelWidth) = 0;
    void setNeedsLayout() { m_layout.setNeedsLayout(); }
    static QWidget *withPanelShadow(QWidget *panel);
    static void clearTableBackground(platform::TableView *table);

    platform::TableView *bottomTable() const { return m_bottomTable; }
    QWidget *pageContent() const { return m_content; }

private:
    void layoutPass();
    void placeViews();

    Page m_page;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    platform::TableView *m_bottomTable = nullptr;
    bool m_ownCardFetched = false;
    // The last fetch got no card: the next appearance asks again.
    bool m_fetchFailed = false;
    CardScreenParts::DeferredLayout m_layout{this, [this] { layoutPass(); }};
};
