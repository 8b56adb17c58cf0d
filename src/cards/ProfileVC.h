#pragma once
// A card image from a URL on a screen of its own, under the header with Back.
#include "platform/ui/ViewController.h"

#include <QString>

class ProfileLSView;

namespace platform {
class ImageView;
class ScrollView;
}

class ProfileVC : public platform::ViewController
{
    Q_OBJECT
    Q_PROPERTY(QString str_img_url MEMBER str_img_url)
public:
    // Set by the opener before the push: the image's full URL.
    QString str_img_url;

    // Outlets. The scene places no landscape overlay.
    platform::ImageView *img_card = nullptr;
    platform::ScrollView *zoom_scroll = nullptr;
    QWidget *view_header = nullptr;
    QWidget *view_sub_header = nullptr;
    ProfileLSView *view_lanscape = nullptr;

    void BackClick(QObject *sender);

protected:
    void loadView() override;
    void viewDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void InitialSetUp();
    void layoutScreen();
};
