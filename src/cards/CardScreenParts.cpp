/*
 * Holds small helpers shared by the card screens. fetchCard chooses between the user's own
 * endpoint and another customer's endpoint, then hands the null-scrubbed answer to onCard or
 * reports failure through onFailed. The text helpers turn answer fields and phone parts into
 * display strings. addFieldRow and roundBottomCorners build and clip widgets. DeferredLayout
 * batches layout requests into one pass that runs once the current event has been handled.
 */
#include "cards/CardScreenParts.h"

#include "core/net/BackendCall.h"
#include "core/net/FormBody.h"
#include "core/net/ImageURL.h"
#include "core/net/QmRemoveNull.h"
#include "core/ui/ScreenChrome.h"
#include "platform/foundation/Foundation.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toast.h"
#include "platform/storage/UserDefaults.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegion>
#include <QTimer>
#include <QWidget>

namespace CardScreenParts {

void fetchCard(QWidget *view, const QString &ownEndpoint, const QString &otherEndpoint,
               const std::optional<QString> &otherCustomerId, const QString &retryTag,
               std::function<void(const QJsonObject &card)> onCard, std::function<void()> onFailed)
{
    // A customer id selects the other endpoint with the id URL-encoded as a query parameter;
    // without one, the own endpoint is used as given.
    const QString path = otherCustomerId
                             ? QStringLiteral("%1?customer_id=%2").arg(otherEndpoint, FormBody::encode(*otherCustomerId))
                             : ownEndpoint;
    BackendCall::get(view, path)
        .label(QStringLiteral("Response String :%@"))
        .retryTag(retryTag)
        .overlay(BackendCall::OverlayHide::BeforeHandling)
        .onSuccess([onCard = std::move(onCard)](const BackendAnswer &answer) {
            // The card is the answer's data as an object, passed through the null filter before
            // onCard sees it.
            onCard(QmRemoveNull::sharedInstance().filterNullsDictionary(answer.data.toObject(), true));
        })
        .onFailure([onFailed](const BackendAnswer &) { onFailed(); })
        .onTransportError([view, onFailed] {
            // Only a transport error shows this toast; a backend refusal goes straight to
            // onFailed.
            platform::Toast::show(view, QStringLiteral("The card could not be loaded. Please try again."),
                                  BackendCall::kToastDelay);
            onFailed();
        })
        .start();
}


QString fieldText(const QJsonObject &data, const QString &key)
{
    const QJsonValue value = data.value(key);
    // Missing keys and JSON nulls both give an empty string; any other value is turned into text
    // by platform::describe.
    return value.isUndefined() || value.isNull() ? QString() : platform::describe(value);
}

QString phoneText(const QString &dialCode, const QString &number)
{
    // An empty dial code returns the number unchanged, even when the number is empty too; for
    // example "44" and "7700" give "+44 7700".
    if (dialCode.isEmpty())
        return number;
    return QStringLiteral("+%1 %2").arg(dialCode, number);
}

void cacheOwnPhoto(const QString &imageKey, const QString &path, const QString &url, QString &globalImage,
                   const QString &defaultsKey)
{
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    // Only a path that isn't an absolute image URL is written into the stored userDetails record,
    // under imageKey.
    if (!isAbsoluteImageURL(path)) {
        QJsonObject user = defaults.dictionaryForKey(QStringLiteral("userDetails"));
        user.insert(imageKey, path);
        defaults.setDictionary(user, QStringLiteral("userDetails"));
    }
    // The full URL always goes to both globalImage and the defaultsKey default, whatever kind of
    // path came in.
    globalImage = url;
    defaults.setString(url, defaultsKey);
}

QLineEdit *addFieldRow(QWidget *panel, const QString &caption, const QString &objectName, int y)
{
    QLabel *label = ScreenChrome::makeLabel(panel, objectName + QStringLiteral("_caption"), 10);
    label->setText(caption);
    label->setStyleSheet(QStringLiteral("color: #777777;"));
    // The caption starts 6 below y and the field 22 below it, and the field's 26 height ends the
    // row at y + 48. Both inset 15 on each side of the panel.
    label->setGeometry(15, y + 6, panel->width() - 30, 16);
    auto *field = new QLineEdit(panel);
    field->setObjectName(objectName);
    // The field is read-only, has no frame and takes no focus, so it only displays a value.
    field->setReadOnly(true);
    field->setFrame(false);
    field->setFocusPolicy(Qt::NoFocus);
    field->setGeometry(15, y + 22, panel->width() - 30, 26);
    return field;
}

void roundBottomCorners(QWidget *view, double radius)
{
    const QRect bounds = view->rect();
    // The radius is rounded and capped at half the shorter side: a 300×100 view with radius 80
    // gets r = 50.
    const int r = qMin(qRound(radius), qMin(bounds.width(), bounds.height()) / 2);
    if (bounds.isEmpty() || r <= 0) {
        view->clearMask();
        return;
    }
    // The rectangle less what lies outside a quarter circle in each bottom corner: a region of a
    // few bands however tall the view (a table of thousands of rows).
    QRegion region(bounds);
    const int bottom = bounds.bottom() + 1;
    const int right = bounds.right() + 1;
    // Each corner removes the r×r square minus its part inside a circle of diameter 2r, which
    // leaves only the area outside the arc.
    region -= QRegion(0, bottom - r, r, r) - QRegion(0, bottom - 2 * r, 2 * r, 2 * r, QRegion::Ellipse);
    region -= QRegion(right - r, bottom - r, r, r) - QRegion(right - 2 * r, bottom - 2 * r, 2 * r, 2 * r, QRegion::Ellipse);
    view->setMask(region);
}

void DeferredLayout::setNeedsLayout()
{
    // Calls that come while a pass is queued or running are dropped, so many requests in one event
    // give one pass.
    if (m_scheduled || m_running)
        return;
    m_scheduled = true;
    // m_owner is the timer's context object, so the pass doesn't run once the owner is destroyed.
    QTimer::singleShot(0, m_owner, [this] {
        m_scheduled = false;
        m_running = true;
        m_pass();
        m_running = false;
    });
}

} // namespace CardScreenParts
