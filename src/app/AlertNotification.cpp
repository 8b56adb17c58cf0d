/*
 * Builds the notification banner: a background child that fills the widget holds a logo, a bold
 * title, a message line, a picture on the right, and a flat transparent button laid over
 * everything to catch a tap anywhere. The constructor creates the children and styles their layers
 * once; resizeEvent places them from the current width.
 */
#include "app/AlertNotification.h"

#include "platform/foundation/DebugLog.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

// The application's mark, drawn once: a rounded square with the initial.
QPixmap logoPicture()
{
    // The mark is drawn at 90×90 and shown at 45×45, which keeps it sharp on high-density screens.
    QPixmap logo(90, 90);
    logo.fill(QColor(5, 103, 138));
    QPainter painter(&logo);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(56);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(logo.rect(), Qt::AlignCenter, QStringLiteral("Q"));
    return logo;
}

} // namespace

AlertNotification::AlertNotification(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AlertNotification"));
    bg_View = new QWidget(this);
    bg_View->setObjectName(QStringLiteral("bg_View"));
    logo_imag = new platform::ImageView(bg_View);
    logo_imag->setImage(logoPicture());
    logo_imag->setGeometry(10, 20, 45, 45);
    title_lbl = new QLabel(bg_View);
    // Plain text keeps notification content from being read as rich text markup.
    title_lbl->setTextFormat(Qt::PlainText);
    QFont bold = title_lbl->font();
    bold.setBold(true);
    title_lbl->setFont(bold);
    message_lbl = new QLabel(bg_View);
    message_lbl->setTextFormat(Qt::PlainText);
    msg_imag = new platform::ImageView(bg_View);
    msg_imag->setContentMode(platform::ImageView::ScaleAspectFill);
    notiBtn = new QPushButton(bg_View);
    notiBtn->setFlat(true);
    notiBtn->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    applyStyle();
}

// The phone styles the banner each time it draws; once, when it is made, gives the same look.
void AlertNotification::applyStyle()
{
    platform::Layer &layer = platform::layerOf(this);
    layer.borderColor = QColor(5, 103, 138);
    layer.borderWidth = 1.0;
    layer.cornerRadius = 5.0;
    layer.masksToBounds = true;
    layer.backgroundColor = Qt::white;
    platform::applyLayer(this);
    platform::layerOf(bg_View).masksToBounds = true;
    platform::Layer &logo = platform::layerOf(logo_imag);
    logo.cornerRadius = 5.0;
    logo.masksToBounds = true;
    platform::DebugLog::log(QStringLiteral("init Call at notification method 2...."));
}

void AlertNotification::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    bg_View->setGeometry(rect());
    const int width = bg_View->width();
    // Worked at width 375: the title spans x 65–360, the message spans 65–300, and the picture
    // spans 310–360. The message stops 10 pixels short of the picture, and the title ends at the
    // picture's right edge.
    title_lbl->setGeometry(65, 8, width - 80, 20);
    message_lbl->setGeometry(65, 30, width - 140, 24);
    msg_imag->setGeometry(width - 65, 17, 50, 50);
    notiBtn->setGeometry(bg_View->rect());
    // The button must stay above the labels and pictures, or they would take the taps.
    notiBtn->raise();
}
