/*
 * Builds a screen that shows one card image from a URL. loadView builds the header with its back
 * button, a sub-header caption, and a scroll view holding an aspect-fit image. It then watches the
 * root view so every resize runs layoutScreen again. layoutScreen gives the scroll view the space
 * under the two bars and sizes the image and content to match. viewDidLoad adds the bar shadows
 * and loads the image once, so str_img_url must be set before it runs.
 */
#include "cards/ProfileVC.h"

#include "core/ui/SceneNavigation.h"
#include "core/ui/ScreenChrome.h"
#include "core/ui/ViewShadowBorder.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"

#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

void ProfileVC::loadView()
{
    platform::ViewController::loadView();
    QWidget *root = view();
    QPushButton *back = nullptr;
    // makeHeader hands the back button out through the pointer.
    view_header = ScreenChrome::makeHeader(root, QStringLiteral("Card Image"), &back);
    connect(back, &QPushButton::clicked, this, [this, back] { BackClick(back); });
    view_sub_header = ScreenChrome::makeSubHeader(root);
    QLabel *caption = ScreenChrome::makeLabel(view_sub_header, QStringLiteral("captionLabel"), 12);
    caption->setText(QStringLiteral("Business card"));
    caption->setStyleSheet(QStringLiteral("color: #666666;"));
    view_sub_header->layout()->addWidget(caption);

    zoom_scroll = new platform::ScrollView(root);
    zoom_scroll->setObjectName(QStringLiteral("zoom_scroll"));
    img_card = new platform::ImageView;
    img_card->setObjectName(QStringLiteral("img_card"));
    img_card->setContentMode(platform::ImageView::ScaleAspectFit);
    zoom_scroll->addSubview(img_card);

    // Every resize of the root then runs layoutScreen again through eventFilter.
    root->installEventFilter(this);
    layoutScreen();
}

void ProfileVC::layoutScreen()
{
    QWidget *root = view();
    // placeBars places the two bars and returns the area left under them.
    zoom_scroll->setGeometry(ScreenChrome::placeBars(root, view_header, view_sub_header));
    img_card->setGeometry(QRect(QPoint(0, 0), zoom_scroll->size()));
    zoom_scroll->setContentSize(zoom_scroll->size());
}

void ProfileVC::viewDidLoad()
{
    InitialSetUp();
    // Nothing loads with an empty URL.
    if (!str_img_url.isEmpty())
        img_card->setImageWithURL(QUrl(str_img_url));
}

void ProfileVC::InitialSetUp()
{
    // The shadowed views returned by assignShdowOpacity become the fields.
    view_header = assignShdowOpacity(1.0, QSizeF(0, 1), Qt::lightGray, 2.0, 0, Qt::transparent, 0, view_header);
    view_sub_header = assignShdowOpacity(1.0, QSizeF(1, 1), Qt::lightGray, 1.0, 0, Qt::transparent, 0, view_sub_header);
}

void ProfileVC::BackClick(QObject *sender)
{
    Q_UNUSED(sender)
    popBack(this);
}

bool ProfileVC::eventFilter(QObject *watched, QEvent *event)
{
    // Only a resize of the root view triggers the relayout; every event still goes on to the base
    // filter.
    if (watched == view() && event->type() == QEvent::Resize)
        layoutScreen();
    return platform::ViewController::eventFilter(watched, event);
}
