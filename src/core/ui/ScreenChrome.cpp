/*
 * Builds the bars and panels that screens share: a white header, a tinted sub-header, white panels
 * and a dimmed pop-up. The header's back button, title and right-hand slot sit in one horizontal
 * layout. Sub-header buttons go into the sub-header's own layout. Every button made here comes
 * from flatButton, so each one takes the accent colour, with grey when disabled. headerButton
 * looks up the "rightSlot" child that makeHeader creates, so it must only get a header that
 * makeHeader returned. placeBars re-frames both bars to the root's current width and returns the
 * body area left below them.
 */
#include "core/ui/ScreenChrome.h"

#include "platform/ui/DesktopKeys.h"
#include "platform/ui/View.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace ScreenChrome {

namespace {

// The parent owns the button. kAccent is a plain C string and is passed as QLatin1String into the
// %1 of the stylesheet, so enabled buttons show the accent colour and disabled ones show #b0b0b0.
QPushButton *flatButton(QWidget *parent, const QString &title, const QString &objectName)
{
    auto *button = new QPushButton(title, parent);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-size: 15px; border: none; padding: 0 12px; }"
                                         "QPushButton:disabled { color: #b0b0b0; }")
                              .arg(QLatin1String(kAccent)));
    return button;
}

} // namespace

// The frame is taken from the parent's width at call time, so a later resize needs placeBars or
// the screen's own layout to re-frame it. backButton may be null when the caller needs no handle
// to the back button.
QWidget *makeHeader(QWidget *parent, const QString &title, QPushButton **backButton)
{
    auto *header = new QWidget(parent);
    header->setObjectName(QStringLiteral("view_header"));
    platform::setBackgroundColor(header, Qt::white);
    header->setGeometry(0, 0, parent->width(), kHeaderHeight);
    auto *layout = new QHBoxLayout(header);
    layout->setContentsMargins(4, 0, 4, 0);
    auto *back = flatButton(header, QStringLiteral("‹ Back"), QStringLiteral("backButton"));
    platform::markAsBackControl(back); // Escape and the mouse's back button press it
    auto *label = new QLabel(title, header);
    label->setObjectName(QStringLiteral("titleLabel"));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPointSize(15);
    font.setBold(true);
    label->setFont(font);
    layout->addWidget(back, 0);
    layout->addWidget(label, 1);
    // Keeps the title centred whether or not the bar gets a right-hand button.
    auto *right = new QWidget(header);
    right->setObjectName(QStringLiteral("rightSlot"));
    // The right slot is at least as wide as the back button, so the two side columns match and the
    // stretch-1 title stays centred. For example, a back button 70 wide makes the slot at least 70
    // wide.
    right->setMinimumWidth(back->sizeHint().width());
    // Built with right as its parent, this layout becomes right's layout, which is what
    // headerButton reaches through right->layout().
    new QHBoxLayout(right);
    right->layout()->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(right, 0);
    if (backButton)
        *backButton = back;
    return header;
}

QPushButton *headerButton(QWidget *header, const QString &title, const QString &objectName)
{
    // The slot is found by its object name, so the header must be one made by makeHeader. New
    // buttons are appended after any earlier ones in the slot.
    auto *right = header->findChild<QWidget *>(QStringLiteral("rightSlot"));
    auto *button = flatButton(right, title, objectName);
    right->layout()->addWidget(button);
    return button;
}

QWidget *makeSubHeader(QWidget *parent)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("view_sub_header"));
    platform::setBackgroundColor(bar, QColor(0xf6, 0xf8, 0xfb));
    // The sub-header sits directly under the header: y 56, height 44.
    bar->setGeometry(0, kHeaderHeight, parent->width(), kSubHeaderHeight);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(8, 0, 8, 0);
    return bar;
}

QPushButton *subHeaderButton(QWidget *subHeader, const QString &title, const QString &objectName)
{
    // Appended to the layout set by makeSubHeader, to the right of the buttons added before it.
    auto *button = flatButton(subHeader, title, objectName);
    subHeader->layout()->addWidget(button);
    return button;
}

QWidget *makePanel(QWidget *parent, const QString &objectName)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(objectName);
    platform::setBackgroundColor(panel, Qt::white);
    return panel;
}

QWidget *makeDimmedPopup(QWidget *parent, const QString &backdropName, const QString &panelName, const QRect &panelFrame)
{
    auto *backdrop = new QWidget(parent);
    backdrop->setObjectName(backdropName);
    // Black at alpha 120 of 255 dims whatever lies beneath. The returned panel's parent widget is
    // this backdrop.
    platform::setBackgroundColor(backdrop, QColor(0, 0, 0, 120));
    QWidget *panel = makePanel(backdrop, panelName);
    panel->setGeometry(panelFrame);
    // The radius is only recorded on the layer; applyLayer is what draws it.
    platform::layerOf(panel).cornerRadius = 10;
    platform::applyLayer(panel);
    return panel;
}

QLabel *makeLabel(QWidget *parent, const QString &objectName, int pointSize, bool bold)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    // With the defaults (0, false) the inherited font stays untouched. A positive size changes
    // only the point size, and bold is set either way once the font is touched.
    if (pointSize > 0 || bold) {
        QFont font = label->font();
        if (pointSize > 0)
            font.setPointSize(pointSize);
        font.setBold(bold);
        label->setFont(font);
    }
    return label;
}

QRect placeBars(QWidget *root, QWidget *header, QWidget *subHeader)
{
    const int width = root->width();
    header->setGeometry(0, 0, width, kHeaderHeight);
    subHeader->setGeometry(0, kHeaderHeight, width, kSubHeaderHeight);
    const int top = kHeaderHeight + kSubHeaderHeight;
    // A 375×667 root gives QRect(0, 100, 375, 567). qMax keeps the height at 0 when the root is
    // shorter than the two bars.
    return QRect(0, top, width, qMax(0, root->height() - top));
}

} // namespace ScreenChrome
