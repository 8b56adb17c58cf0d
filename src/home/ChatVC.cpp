/*
 * Runs the chat screen: a header, a "Messages" sub-header and a bottom panel holding a text area
 * and a Send button. loadView builds these and installs the screen as an event filter on the root
 * and the text area. eventFilter re-lays out the screen on every root resize. It also turns the
 * text area's focus changes into begin-editing and end-editing calls, which swap kPlaceholder out
 * and back in. viewDidLoad puts in the placeholder and gives the bars and panel their shadows.
 */
#include "home/ChatVC.h"

#include "core/ui/ScreenChrome.h"
#include "core/ui/ViewShadowBorder.h"
#include "platform/ui/NavigationController.h"

#include <QEvent>
#include <QLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

void ChatVC::loadView()
{
    platform::ViewController::loadView();
    QWidget *root = view();
    QPushButton *back = nullptr;
    view_header = ScreenChrome::makeHeader(root, QStringLiteral("Chat"), &back);
    // The lambda captures back, so BackClick receives it as the sender.
    connect(back, &QPushButton::clicked, this, [this, back] { BackClick(back); });

    view_sub_header = ScreenChrome::makeSubHeader(root);
    QLabel *hint = ScreenChrome::makeLabel(view_sub_header, QStringLiteral("hintLabel"), 12);
    hint->setText(QStringLiteral("Messages"));
    hint->setStyleSheet(QStringLiteral("color: #666666;"));
    view_sub_header->layout()->addWidget(hint);

    chat_view = ScreenChrome::makePanel(root, QStringLiteral("chat_view"));
    txt_chat_data = new QPlainTextEdit(chat_view);
    txt_chat_data->setObjectName(QStringLiteral("txt_chat_data"));
    txt_chat_data->installEventFilter(this);
    m_send = new QPushButton(QStringLiteral("Send"), chat_view);
    m_send->setObjectName(QStringLiteral("sendButton"));
    connect(m_send, &QPushButton::clicked, this, [this] { ChatSubmitClick(m_send); });
    // Watching the root lets a resize re-run layoutScreen.
    root->installEventFilter(this);
    // Lays out once for the root's current size; later sizes come through eventFilter.
    layoutScreen();
}

// The bars across the top, the text area's panel along the bottom.
void ChatVC::layoutScreen()
{
    QWidget *root = view();
    const int width = root->width();
    view_header->setGeometry(0, 0, width, ScreenChrome::kHeaderHeight);
    view_sub_header->setGeometry(0, ScreenChrome::kHeaderHeight, width, ScreenChrome::kSubHeaderHeight);
    // The panel is 64 high along the bottom. At width 375 the text area is 285 wide and Send sits
    // at x 303.
    chat_view->setGeometry(0, root->height() - 64, width, 64);
    txt_chat_data->setGeometry(10, 10, width - 90, 44);
    m_send->setGeometry(width - 72, 10, 62, 44);
}

void ChatVC::viewDidLoad()
{
    InitialSetUp();
}

void ChatVC::InitialSetUp()
{
    txt_chat_data->setPlainText(kPlaceholder);
    // The assignments keep the same pointers, because assignShdowOpacity returns its argument.
    view_header = assignShdowOpacity(1.0, QSizeF(0, 1), Qt::lightGray, 2.0, 0, Qt::transparent, 0, view_header);
    view_sub_header = assignShdowOpacity(1.0, QSizeF(1, 1), Qt::lightGray, 1.0, 0, Qt::transparent, 0, view_sub_header);
    chat_view = assignShdowOpacity(1.0, QSizeF(1, 1), Qt::lightGray, 1.0, 0, Qt::transparent, 0, chat_view);
}

void ChatVC::BackClick(QObject *sender)
{
    Q_UNUSED(sender)
    if (navigationController())
        navigationController()->popViewControllerAnimated(true);
}

void ChatVC::ChatSubmitClick(QObject *sender)
{
    Q_UNUSED(sender)
}

void ChatVC::textViewDidBeginEditing(QPlainTextEdit *textView)
{
    // Only the exact placeholder is cleared; text the user typed is kept.
    if (textView->toPlainText() == kPlaceholder)
        textView->setPlainText(QString());
}

void ChatVC::textViewDidEndEditing(QPlainTextEdit *textView)
{
    // An empty area gets the placeholder back; whitespace-only text is left as it is.
    if (textView->toPlainText().isEmpty())
        textView->setPlainText(kPlaceholder);
}

// The text area's delegate calls: focus in begins editing, focus out ends it.
bool ChatVC::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view() && event->type() == QEvent::Resize)
        layoutScreen();
    if (watched == txt_chat_data) {
        if (event->type() == QEvent::FocusIn)
            textViewDidBeginEditing(txt_chat_data);
        else if (event->type() == QEvent::FocusOut)
            textViewDidEndEditing(txt_chat_data);
    }
    // Events are passed on to the base class, so nothing is consumed here.
    return platform::ViewController::eventFilter(watched, event);
}
