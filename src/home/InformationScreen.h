#pragma once
// What the three information screens (FAQ, about us, contact us) share: the header with its back
// button, one fetch when the view loads with the common answer frame, and the fetch again when a
// token refresh brings back the screen's own retry tag.
#include "platform/ui/ViewController.h"

#include <QJsonValue>
#include <functional>

namespace platform {
struct Notification;
}

class InformationScreen : public platform::ViewController
{
    Q_OBJECT
public:
    QWidget *view_header = nullptr;

    // Far above any real page, so that only a broken or hostile backend meets them: a page whose
    // text, or whose markup, is larger is refused as a whole, and nothing of it is shown.
    static constexpr qsizetype kMaximumPageCharacters = 64 * 1024;
    static constexpr qsizetype kMaximumPageTags = 1000;
    static constexpr qsizetype kMaximumEntries = 2000;
    static const QString kPageTooLargeMessage;

    void BackClick(QObject *sender);
    void UpdateTokenNotificationMethod(const platform::Notification &notification);

protected:
    InformationScreen(const QString &title, const QString &retryTag);

    void loadView() override;
    void viewDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The screen's own request: calls fetchPage.
    virtual void fetch() = 0;
    // The content below the header fills this rectangle.
    virtual void layoutContent(const QRect &area) = 0;
    // GET the endpoint under the overlay; a successful answer's "data" goes to the handler.
    void fetchPage(const QString &endpoint, const QString &logLabel, std::function<void(const QJsonValue &)> onData);
    // Tells the user that the page came too large to be shown.
    void refuseOversizedPage();

private:
    QString m_title;
    QString m_retryTag;
};
