/*
 * Builds the crop screen and turns its two buttons into one delegate call. loadView hands the
 * picture to an ImageCropView, links a zoom slider to it in both directions, and lays out Cancel
 * and Done. done and cancel share m_finished, so the first of them decides the outcome and any
 * later tap does nothing. With no delegate set, either one dismisses the screen itself.
 */
#include "platform/ui/ImageCropViewController.h"

#include "platform/ui/ImageCropView.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

namespace platform {

namespace {

// The slider works in integers, so a zoom of 2.5 is the slider value 250. Its range runs from 1
// times this to ImageCropView::kMaximumZoom times it.
constexpr int kSliderSteps = 100; // per unit of zoom

} // namespace

ImageCropViewController::ImageCropViewController(const QImage &image, AspectRatioPreset preset)
    : m_image(image), m_preset(preset)
{
}

void ImageCropViewController::loadView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("imageCrop"));
    view->setAttribute(Qt::WA_StyledBackground, true);
    view->setStyleSheet(QStringLiteral("#imageCrop { background-color: black; }"
                                       "#imageCrop QPushButton { color: white; font-size: 17px; border: none; }"));
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 8);

    m_cropView = new ImageCropView(m_image, view);
    // The screen's copy goes: the crop view holds the one picture from here on.
    m_image = QImage();
    layout->addWidget(m_cropView, 1);

    auto *zoom = new QSlider(Qt::Horizontal, view);
    zoom->setObjectName(QStringLiteral("zoom"));
    zoom->setRange(kSliderSteps, int(ImageCropView::kMaximumZoom * kSliderSteps));
    connect(zoom, &QSlider::valueChanged, m_cropView, [this](int value) { m_cropView->zoomTo(value / double(kSliderSteps)); });
    // A zoom change from the view moves the slider, with 1.234 becoming 123. The blocker keeps
    // that setValue from sending valueChanged, which would zoom the view back to the rounded 1.23.
    connect(m_cropView, &ImageCropView::zoomChanged, zoom, [zoom](double value) {
        const QSignalBlocker quiet(zoom);
        zoom->setValue(int(std::lround(value * kSliderSteps)));
    });
    auto *zoomRow = new QHBoxLayout;
    zoomRow->setContentsMargins(24, 0, 24, 0);
    zoomRow->addWidget(zoom);
    layout->addLayout(zoomRow);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(16, 0, 16, 0);
    auto *cancelButton = new QPushButton(QStringLiteral("Cancel"), view);
    auto *doneButton = new QPushButton(QStringLiteral("Done"), view);
    cancelButton->setObjectName(QStringLiteral("Cancel"));
    doneButton->setObjectName(QStringLiteral("Done"));
    for (QPushButton *button : {cancelButton, doneButton}) {
        button->setFlat(true);
        button->setMinimumHeight(44);
    }
    connect(cancelButton, &QPushButton::clicked, this, &ImageCropViewController::cancel);
    connect(doneButton, &QPushButton::clicked, this, &ImageCropViewController::done);
    bar->addWidget(cancelButton);
    bar->addStretch(1);
    bar->addWidget(doneButton);
    layout->addLayout(bar);
    setView(view);
}

void ImageCropViewController::done()
{
    // The view is asked for first, since only loadView sets m_cropView; a crop view that is still
    // null ends here without a result.
    view();
    if (m_finished || !m_cropView)
        return;
    m_finished = true;
    const QImage cropped = m_cropView->croppedImage();
    if (ImageCropViewControllerDelegate *delegate = m_delegate.get())
        delegate->didCropToImage(this, cropped);
    else
        dismissViewControllerAnimated(true);
}

void ImageCropViewController::cancel()
{
    if (m_finished)
        return;
    m_finished = true;
    if (ImageCropViewControllerDelegate *delegate = m_delegate.get())
        delegate->didCancel(this);
    else
        dismissViewControllerAnimated(true);
}

} // namespace platform
