#pragma once
// The photographed business card on a screen of its own, turned to landscape while it shows, zoomed
// between 1 and 4 times (pinch, Ctrl+wheel, double tap). From the user's own card it replaces the
// picture (pick, square crop, upload at once) or removes it, and opens the full-screen zoom viewer.
// Opened from another person's card (str_type "home") it only shows and zooms: the backend's
// replace and remove act on the signed-in user's own card, whoever's card is shown.
#include "cards/ImageZooming.h"
#include "platform/ui/ViewController.h"

#include <QImage>
#include <QPointer>
#include <QString>

class AppDelegate;
class CardImagePick;
class QPushButton;

namespace platform {
class ImageView;
struct Notification;
}

class ViewBusinessCardVC : public platform::ViewController, public ImageZooming
{
    Q_OBJECT
    Q_PROPERTY(QString str_img_url MEMBER str_img_url)
    Q_PROPERTY(QString str_type MEMBER str_type)
public:
    static constexpr double kMinimumZoom = 1.0;
    static constexpr double kMaximumZoom = 4.0;
    // The zooming area sits this far inside the room below the bars, so that all edges of the card,
    // which fits whole in it unzoomed, show; zooming grows the card from there.
    static constexpr int kCardMargin = 12;

    // Set by the opener before the push: the card image's full URL, and "home" for another
    // person's card.
    QString str_img_url;
    QString str_type;

    QPointer<AppDelegate> appDel;
    // The picture last picked and cropped: the one to upload, and to upload again after a refresh.
    QImage profile_img_data;

    // Outlets.
    QWidget *view_header = nullptr;
    QWidget *view_sub_header = nullptr;
    platform::ScrollView *zoom_scroll = nullptr;
    platform::ImageView *img_card = nullptr;
    QPushButton *btn_zoom = nullptr;
    QPushButton *btn_edit = nullptr;

    bool isOtherPersonsCard() const { return str_type == QLatin1String("home"); }

    // Actions.
    void backButtonClicked(QObject *sender);
    void removeButtonClicked(QObject *sender);
    void editButtonClicked(QObject *sender);
    void zoomInClicked(QObject *sender);

    // The picture's way in: the sheet, the picker, the crop screen.
    void camera_click();

    void UpadteProfileAndCardImage_HTTPConnaction();
    void DeleteCard_HTTPConnaction(const QString &body);
    void UpdateTokenNotificationMethod(const platform::Notification &notification);

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pictureCropped(const QImage &image);
    void layoutScreen();
    // The side-menu view laid over the window by the home screen.
    void setSideMenuHidden(bool hidden);
    void setLandscape(bool landscape);

    CardImagePick *m_imagePick = nullptr;
};
