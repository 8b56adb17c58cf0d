#pragma once
// One picture full screen, on black: zoomed between 1 and 4 times (pinch, Ctrl+wheel, double tap)
// and kept centred, with a round "X" that closes it. The picture is given directly, or loaded from
// a URL through the image loader while an activity indicator shows; a given picture wins. Escape
// closes it as "X" does.
#include "cards/ImageZooming.h"
#include "platform/ui/ViewController.h"

#include <QPixmap>
#include <QUrl>

class QPushButton;

namespace platform {
class ImageView;
}

class QmImageZoom : public platform::ViewController, public ImageZooming
{
    Q_OBJECT
public:
    static constexpr double kMinimumZoom = 1.0;
    static constexpr double kMaximumZoom = 4.0;
    // The scroll view leaves this much of the screen free above and below it.
    static constexpr int kVerticalInset = 20;

    // Set by the presenter before the view loads.
    QPixmap image;
    QUrl image_url;

    float img_width = 0;
    float img_height = 0;
    platform::ScrollView *img_scroll = nullptr;
    platform::ImageView *zoom_imgView = nullptr;
    QPushButton *btn_close = nullptr;

    void cancelButtonClicked(QObject *sender);
    // The picture's size fitted, proportions kept, into the scroll view's area.
    QSizeF imageWidth_height(const QSizeF &imageSize) const;

protected:
    void viewDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addView_components();
    void loadingImages();
    // The view's size, the scroll view and the close button; the scroll view unzoomed.
    void layoutComponents();
    // The image view at the picture's fitted size, centred in the scroll view.
    void fitImageView();
};
