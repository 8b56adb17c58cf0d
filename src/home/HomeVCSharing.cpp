// The home screen's card chooser: sharing the user's own cards with the ticked people (or the
// default card directly), opening a card of a person who shared both, and the share answers.
#include "home/HomeVC.h"

#include "app/AppDelegate.h"
#include "core/store/StoreManager.h"
#include "core/ui/NamedImage.h"
#include "core/ui/SceneNavigation.h"
#include "home/NearbyMerge.h"
#include "platform/foundation/Foundation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Toast.h"
#include "platform/ui/View.h"

#include <QLabel>
#include <QPushButton>
#include <QVariantAnimation>

using namespace platform;

namespace {

// The same green as the filled buttons (#4f8f00 = 79, 143, 0) at half alpha.
const QColor kTickColour = QColor::fromRgbF(79.0 / 255.0, 143.0 / 255.0, 0.0, 0.5);
constexpr double kToastDelay = 0.1;

const QString kNotShared = QStringLiteral("Your card was not shared: you are not connected. Please try again.");

// The count is the number of shares passed in; connectionRequest later passes only the confirmed
// ones.
QString sharedWithText(int count)
{
    return QString::asprintf("Card shared successfully with %d members", count);
}

// An empty URL shows the placeholder straight away. Otherwise the placeholder stands in while the
// URL loads.
void showOwnPhoto(ImageView *view, const QString &url)
{
    if (url.isEmpty())
        setImageViewImage(view, QStringLiteral("dummy_face.png"));
    else
        setImageViewURL(view, url, QStringLiteral("dummy_face.png"));
}

} // namespace

void HomeVC::ShareNowClicK()
{
    // Forces share mode, so OpenPopUp runs the selection and channel checks. With
    // share_type_change set, it opens view mode instead.
    share_type_change = false;
    OpenPopUp();
}

void HomeVC::OpenPopUp()
{
    // View mode skips every share check: it neither needs ticked people nor sends anything.
    if (share_type_change) {
        ValueDisplayBasedOnShareType(true);
        return;
    }
    if (array_update_list.isEmpty()) {
        Toast::show(view(), QStringLiteral("Please select customers to share"), kToastDelay);
        return;
    }
    // One send at a time: its answers are told apart from the next one's.
    if (m_shareAnswers.waiting() || shareRefusedWithoutChannel())
        return;
    ValueDisplayBasedOnShareType(false);
}

void HomeVC::ValueDisplayBasedOnShareType(bool viewMode)
{
    const int selected = int(array_update_list.size());
    // 1. A default card other than both goes out at once.
    if (!viewMode && default_profile_id != 3) {
        appDel->str_card_type = default_profile_id == 1 ? QStringLiteral("1") : QStringLiteral("2");
        lbl_popup_share_message_2->setText(sharedWithText(selected));
        sendShares();
        return;
    }

    // 2. The chooser, with the user's own photos in both modes.
    showOwnPhoto(img_friendly, StoreManager::shared()->global_personal_image);
    showOwnPhoto(img_business, StoreManager::shared()->global_business_image);
    showTick(img_friendly_tick, false);
    showTick(img_business_tick, false);
    // Clears the recipient and card type left on appDel by any earlier send.
    appDel->str_to_customer_id = QStringLiteral("");
    appDel->str_card_type = QStringLiteral("");
    btn_share->setEnabled(true);
    // The card buttons are made transparent and imageless, so the photo and tick beneath them show
    // through.
    for (QPushButton *card : {btn_friendly, btn_business}) {
        setBackgroundColor(card, Qt::transparent);
        setButtonImage(card, QString());
    }
    view_popup_hide->show();
    view_popup_hide->raise();
    view_share_popup_1->show();
    view_share_popup_2->hide();

    if (viewMode) {
        // -1 means no card has been picked yet; FInalShareClicK refuses to go on while it stays
        // -1.
        business_id = -1;
        lbl_popup_share_message_1->setText(QStringLiteral("View Card"));
        lbl_popup_title->setText(QStringLiteral("Please select card to view"));
        btn_share->setText(QStringLiteral("Submit"));
    } else {
        // Both cards start unticked: in share mode the two ids are independent toggles.
        business_id = 0;
        friendly_id = 0;
        lbl_popup_share_message_1->setText(QString::asprintf("Share With ( %d members )", selected));
        lbl_popup_share_message_2->setText(sharedWithText(selected));
        lbl_popup_title->setText(QStringLiteral("Please select card to share"));
        btn_share->setText(QStringLiteral("Share"));
    }
}

void HomeVC::showTick(QWidget *tick, bool shown)
{
    // Hiding also clears the tint, so a hidden tick keeps no colour.
    setBackgroundColor(tick, shown ? kTickColour : QColor(Qt::transparent));
    tick->setVisible(shown);
}

void HomeVC::BusinessCardClicK()
{
    setButtonImage(btn_business, QString());
    // In view mode the cards act as radios: business_id 1 means business, and the other tick is
    // cleared.
    if (share_type_change) {
        business_id = 1;
        showTick(img_business_tick, true);
        showTick(img_friendly_tick, false);
        return;
    }
    // In share mode this toggles between 0 and 1 without touching the friendly choice.
    business_id = business_id == 0 ? 1 : 0;
    showTick(img_business_tick, business_id == 1);
}

void HomeVC::FriendlyCardClicK()
{
    setButtonImage(btn_friendly, QString());
    if (share_type_change) {
        // In view mode business_id 0 stands for the friendly card.
        business_id = 0;
        showTick(img_friendly_tick, true);
        showTick(img_business_tick, false);
        return;
    }
    friendly_id = friendly_id == 0 ? 1 : 0;
    showTick(img_friendly_tick, friendly_id == 1);
}

void HomeVC::FInalShareClicK()
{
    if (share_type_change) {
        if (business_id == -1) {
            Toast::show(view(), QStringLiteral("Please select card type to view"), kToastDelay);
            return;
        }
        // The card scene gets str_type "home" and the id of the person whose card is to be opened.
        const auto showCard = [this](ViewController &card) {
            card.setProperty("str_type", QStringLiteral("home"));
            card.setProperty("str_share", Str_selected_user_id);
        };
        if (business_id == 1)
            pushScene<BusinessCardVC>(this, showCard);
        else
            pushScene<FriendlyCardVC>(this, showCard);
        return;
    }
    if (business_id == 0 && friendly_id == 0) {
        Toast::show(view(), QStringLiteral("Please select card type to share"), kToastDelay);
        return;
    }
    // Both ticked gives "3", business only "2", friendly only "1".
    appDel->str_card_type = business_id == 1 && friendly_id == 1 ? QStringLiteral("3")
                            : business_id == 1                   ? QStringLiteral("2")
                                                                 : QStringLiteral("1");
    sendShares();
}

void HomeVC::sendShares()
{
    // Checked again because the chooser may have stayed open while a send started or the channel
    // dropped.
    if (m_shareAnswers.waiting() || shareRefusedWithoutChannel())
        return;
    m_sharesConfirmed = 0;
    QList<ShareAnswers::Recipient> sent;
    for (const QJsonObject &person : std::as_const(array_update_list)) {
        // The recipient reaches ShareContactsToBusinessOrFriendly through this appDel field, so it
        // is set before each call.
        appDel->str_to_customer_id = NearbyMerge::idOf(person);
        // A person whose share could not go out is skipped and never awaited.
        if (!appDel->ShareContactsToBusinessOrFriendly())
            continue;
        const QJsonValue name = person.value(QLatin1String("full_name"));
        // The name shown if no answer comes falls back to the id when full_name is missing, not a
        // string or empty.
        sent.append({appDel->str_to_customer_id,
                     name.isString() && !name.toString().isEmpty() ? name.toString() : appDel->str_to_customer_id});
    }
    // Nobody could be sent to: the chooser closes with the not-shared toast and no wait starts.
    if (sent.isEmpty()) {
        view_popup_hide->hide();
        Toast::show(view(), kNotShared, kToastDelay);
        return;
    }
    // Share waits for the answers, or for as long as they may take.
    m_shareAnswers.startSend(sent);
    setShareEnabled(false);
    // Seconds to milliseconds: the default 15.0 waits 15000 ms.
    m_shareAnswerWait.start(static_cast<int>(m_shareAnswerSeconds * 1000.0));
}

bool HomeVC::shareRefusedWithoutChannel()
{
    // A missing appDel counts as having no channel.
    if (appDel && appDel->isSocketConnected)
        return false;
    view_popup_hide->hide();
    Toast::show(view(), kNotShared, kToastDelay);
    return true;
}

void HomeVC::setShareEnabled(bool enabled)
{
    btn_share_now->setEnabled(enabled);
    btn_share->setEnabled(enabled);
}

void HomeVC::endShareWait()
{
    m_shareAnswerWait.stop();
    setShareEnabled(true);
}

// No answer came for some of the send in time: the user learns who, and may share again.
void HomeVC::shareAnswersMissing()
{
    // giveUp returns the names still unanswered. The wait ends either way, and an empty list shows
    // nothing.
    const QStringList unanswered = m_shareAnswers.giveUp();
    endShareWait();
    if (unanswered.isEmpty())
        return;
    // The result popup stays when at least one share was confirmed.
    if (m_sharesConfirmed == 0)
        view_popup_hide->hide();
    Toast::show(view(), QStringLiteral("No answer from %1. Please try again.").arg(unanswered.join(QStringLiteral(", "))),
                kToastDelay);
}

// The backend's answer to one share of the send that waits; other answers change nothing. The
// confirmation counts the shares the backend accepted, never more; each refused share shows why.
void HomeVC::connectionRequest(const QJsonObject &response)
{
    // Answers to an earlier send, or to none, are ignored.
    if (m_shareAnswers.take(response) != ShareAnswers::Match::CurrentSend)
        return;
    // The Share buttons come back only when the last awaited answer arrives.
    if (!m_shareAnswers.waiting())
        endShareWait();

    // Each matched answer clears the selection and reloads the list, so no person stays ticked
    // after a send.
    btn_share_now->hide();
    array_update_list.clear();
    tbl_list->reloadData();

    // Only status 1 counts as confirmed. For example, two successes among three answers make the
    // popup read "2 members".
    if (integerValue(response.value(QLatin1String("status"))) == 1) {
        ++m_sharesConfirmed;
        lbl_popup_share_message_2->setText(sharedWithText(m_sharesConfirmed));
        view_popup_hide->show();
        view_popup_hide->raise();
        view_share_popup_2->show();
        view_share_popup_1->hide();
        return;
    }
    // A confirmation of the shares that did go through stays in view.
    if (m_sharesConfirmed == 0)
        view_popup_hide->hide();
    const QJsonValue message = response.value(QLatin1String("message"));
    // A missing or null message shows an empty toast.
    Toast::show(view(), message.isUndefined() || message.isNull() ? QString() : describe(message), kToastDelay);
}

void HomeVC::Ok_Popup_Click()
{
    view_popup_hide->hide();
}

// Resets to share mode, so a later OpenPopUp does not reopen view mode.
void HomeVC::Close_Popup_Click()
{
    view_popup_hide->hide();
    view_default_profile->hide();
    share_type_change = false;
}

void HomeVC::GradientColorToLabel()
{
    // A vertical black gradient behind the label's text, fading to its end colours over 1 s.
    auto *fade = new QVariantAnimation(lbl_toast_message);
    fade->setDuration(1000);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    QLabel *label = lbl_toast_message;
    const auto paint = [label](double progress) {
        // At progress 0 the alphas are int(0.6·255) = 153 at the top and int(0.3·255) = 76 at the
        // bottom. At 1 they are 76 and 204.
        const double top = 0.6 + (0.3 - 0.6) * progress;
        const double bottom = 0.3 + (0.8 - 0.3) * progress;
        label->setStyleSheet(QString::asprintf("QLabel { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                                               " stop:0 rgba(0,0,0,%d), stop:1 rgba(0,0,0,%d)); }",
                                               int(top * 255), int(bottom * 255)));
    };
    // Painting the start state before the animation runs shows it at once instead of after the
    // first tick.
    paint(0.0);
    connect(fade, &QVariantAnimation::valueChanged, label, [paint](const QVariant &value) { paint(value.toDouble()); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}
