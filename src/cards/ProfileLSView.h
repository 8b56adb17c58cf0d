#pragma once
// An overlay that shows a card image from a URL and offers to go back, to edit the image or to
// remove it. The last two are reported to the delegate, with the image on show at that moment,
// before the overlay takes itself away. The image loads once, when the overlay is first shown
// with its URL.
#include "cards/BusinessCardDelegate.h"
#include "platform/foundation/WeakDelegate.h"

#include <QString>
#include <QWidget>

class QPushButton;

namespace platform {
class ImageView;
class ScrollView;
}

class ProfileLSView : public QWidget
{
    Q_OBJECT
public:
    explicit ProfileLSView(QWidget *parent = nullptr);

    QString str_img_url;
    platform::ImageView *img_card = nullptr;
    platform::ScrollView *zoom_scroll = nullptr;
    // Weak: the owner that placed the overlay outlives what it reports.
    platform::WeakDelegate<BusinessCardDelegate> delegates;

    QPushButton *btn_back = nullptr;
    QPushButton *btn_edit = nullptr;
    QPushButton *btn_remove = nullptr;

    void BackClick(QObject *sender);
    void EditImageClick(QObject *sender);
    void RemoveImageClick(QObject *sender);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void removeFromSuperview();

    // The URL last loaded, so that showing the overlay again loads nothing new.
    QString m_loadedURL;
};
