/*
 * Builds a black full-screen overlay with a 44-tall bar on top holding Back, Edit and Remove, and
 * a zooming scroll view below showing an aspect-fit image. Each resize lays out the bar, the
 * scroll view and the image again. The image loads from str_img_url when the overlay is shown, and
 * again only if the URL has changed. Each of the three buttons ends by removing the overlay. Edit
 * and Remove first report the current image to the delegate if it is still alive.
 */
#include "cards/ProfileLSView.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace {

// The bar's height; the scroll view takes the rest below it.
constexpr int kBarHeight = 44;

// The bar must already have a layout, since each button is added to it.
QPushButton *barButton(QWidget *bar, const QString &title, const QString &objectName)
{
    auto *button = new QPushButton(title, bar);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; font-size: 15px; border: none; padding: 0 12px; }"));
    bar->layout()->addWidget(button);
    return button;
}

} // namespace

ProfileLSView::ProfileLSView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("view_lanscape"));
    platform::setBackgroundColor(this, Qt::black);

    zoom_scroll = new platform::ScrollView(this);
    zoom_scroll->setObjectName(QStringLiteral("zoom_scroll"));
    // Made without a parent; the scroll view takes it as its content.
    img_card = new platform::ImageView;
    img_card->setObjectName(QStringLiteral("img_card"));
    img_card->setContentMode(platform::ImageView::ScaleAspectFit);
    zoom_scroll->addSubview(img_card);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("overlayBar"));
    // Created before barButton runs, which adds to this layout.
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(8, 0, 8, 0);
    btn_back = barButton(bar, QStringLiteral("‹ Back"), QStringLiteral("btn_back"));
    // The stretch pushes Edit and Remove to the right end.
    layout->addStretch(1);
    btn_edit = barButton(bar, QStringLiteral("Edit"), QStringLiteral("btn_edit"));
    btn_remove = barButton(bar, QStringLiteral("Remove"), QStringLiteral("btn_remove"));
    connect(btn_back, &QPushButton::clicked, this, [this] { BackClick(btn_back); });
    connect(btn_edit, &QPushButton::clicked, this, [this] { EditImageClick(btn_edit); });
    connect(btn_remove, &QPushButton::clicked, this, [this] { RemoveImageClick(btn_remove); });
}

void ProfileLSView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (auto *bar = findChild<QWidget *>(QStringLiteral("overlayBar")))
        bar->setGeometry(0, 0, width(), kBarHeight);
    // qMax keeps the height at 0 for a view under 44 tall.
    zoom_scroll->setGeometry(0, kBarHeight, width(), qMax(0, height() - kBarHeight));
    img_card->setGeometry(QRect(QPoint(0, 0), zoom_scroll->size()));
    // The content size equals the scroll view, so at scale 1 the whole image fits with no
    // scrolling.
    zoom_scroll->setContentSize(zoom_scroll->size());
}

// Loaded when shown, not on every draw: a draw happens on every repaint.
void ProfileLSView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Both start empty, so nothing loads until str_img_url is set before the overlay is shown.
    if (str_img_url == m_loadedURL)
        return;
    m_loadedURL = str_img_url;
    img_card->setImageWithURL(QUrl(str_img_url));
}

void ProfileLSView::BackClick(QObject *sender)
{
    Q_UNUSED(sender)
    removeFromSuperview();
}

void ProfileLSView::EditImageClick(QObject *sender)
{
    Q_UNUSED(sender)
    if (BusinessCardDelegate *delegate = delegates.get())
        delegate->EditCardOption(img_card->image());
    removeFromSuperview();
}

void ProfileLSView::RemoveImageClick(QObject *sender)
{
    Q_UNUSED(sender)
    if (BusinessCardDelegate *delegate = delegates.get())
        delegate->DeleteCardOption(img_card->image());
    removeFromSuperview();
}

// Off its superview and gone, as the phone releases a view no one else holds.
void ProfileLSView::removeFromSuperview()
{
    hide();
    setParent(nullptr);
    // Deletion waits for the event loop, so the click handler that called this returns before the
    // overlay is freed.
    deleteLater();
}
