/*
 * Gives the information screens their shared frame: a header with a back button over content that
 * the subclass lays out, one fetch when the view loads, and a fetch again when a token refresh
 * names this screen's retry tag. loadView must run before viewDidLoad, because viewDidLoad styles
 * the header that loadView built. Each subclass supplies fetch, which goes through fetchPage, and
 * layoutContent, which the resize filter calls.
 */
#include "home/InformationScreen.h"

#include "core/net/BackendCall.h"
#include "core/net/RetryTags.h"
#include "core/ui/SceneNavigation.h"
#include "core/ui/ScreenChrome.h"
#include "core/ui/ViewShadowBorder.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Toast.h"

#include <QEvent>
#include <QPushButton>

const QString InformationScreen::kPageTooLargeMessage = QStringLiteral("This page is too large to show.");

InformationScreen::InformationScreen(const QString &title, const QString &retryTag)
    : m_title(title), m_retryTag(retryTag)
{
}

void InformationScreen::loadView()
{
    platform::ViewController::loadView();
    QPushButton *back = nullptr;
    view_header = ScreenChrome::makeHeader(view(), m_title, &back);
    // The lambda holds the button, so BackClick receives the widget that was clicked.
    connect(back, &QPushButton::clicked, this, [this, back] { BackClick(back); });
    // Layout follows resizes through eventFilter, so the header and the content track the view's
    // size with no layout object.
    view()->installEventFilter(this);
}

bool InformationScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view() && event->type() == QEvent::Resize) {
        // The header always spans the full width at a fixed height, and the content gets
        // everything below it. For example, with a 667-high view the content is 667 minus
        // kHeaderHeight high, starting at y = kHeaderHeight.
        view_header->setGeometry(0, 0, view()->width(), ScreenChrome::kHeaderHeight);
        layoutContent(QRect(0, ScreenChrome::kHeaderHeight, view()->width(),
                            view()->height() - ScreenChrome::kHeaderHeight));
    }
    // Every event, including the resize just handled, still goes on to the base filter.
    return platform::ViewController::eventFilter(watched, event);
}

void InformationScreen::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    platform::NotificationCenter::defaultCenter().addObserver(
        this, TokenNotifications::UpdateToken,
        [this](const platform::Notification &notification) { UpdateTokenNotificationMethod(notification); });
    // The helper's return value replaces view_header, so later resizes move the widget it hands
    // back.
    view_header = assignShdowOpacity(1.0, QSizeF(0, 1), Qt::lightGray, 2.0, 0, Qt::transparent, 0, view_header);
    // The first load comes after the token observer is registered, so a refresh that answers this
    // very request is not missed.
    fetch();
}

void InformationScreen::fetchPage(const QString &endpoint, const QString &logLabel,
                                  std::function<void(const QJsonValue &)> onData)
{
    // The retry tag travels with the request, and a token refresh posts that tag back to
    // UpdateTokenNotificationMethod. This method handles only success; the handler receives the
    // answer's "data" value.
    BackendCall::get(view(), endpoint)
        .label(logLabel)
        .retryTag(m_retryTag)
        .onSuccess([onData](const BackendAnswer &answer) { onData(answer.data); })
        .start();
}

void InformationScreen::refuseOversizedPage()
{
    platform::Toast::show(view(), kPageTooLargeMessage, BackendCall::kToastDelay);
}

void InformationScreen::UpdateTokenNotificationMethod(const platform::Notification &notification)
{
    // Refreshes for other screens carry other tags and are ignored.
    if (notification.object.toString() == m_retryTag)
        fetch();
}

void InformationScreen::BackClick(QObject *)
{
    popBack(this);
}
