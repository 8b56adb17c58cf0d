// The friendly card editor's status pop-up: the status text and image edited over the page, and
// their uploads with "updateFriendlyCard" (text with or without a new image, or the image removed).
#include "cards/EditPersonalCardVC.h"

#include "cards/CardEditorForm.h"
#include "cards/CardScreenParts.h"
#include "core/net/BackendCall.h"
#include "core/net/ImageURL.h"
#include "core/net/RetryTags.h"
#include "core/store/StoreManager.h"
#include "core/ui/AccountForm.h"
#include "core/ui/NamedImage.h"
#include "core/ui/ScreenChrome.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Toast.h"
#include "platform/ui/View.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using CardScreenParts::kDummyFace;
using platform::Toast;

namespace {

// Used as the label of both upload calls below.
const QString kAnswerLabel = QStringLiteral("Login Response Dict :%@");
// Shown in the card's status field in place of an empty status, so that field never appears blank
// after an upload.
const QString kNoStatus = QStringLiteral("No status available");
// Put back into the pop-up's text view whenever it is left with no real text.
const QString kPlaceholderStatus = QStringLiteral("Status");

} // namespace

// Builds the status panel inside a dimmed layer over root. The panel is asked for 50 pixels
// narrower than the root, with the root width taken as at least 375, so the panel is never
// narrower than 325. The button and image positions below are computed from the panel's actual
// width.
QWidget *EditPersonalCardVC::makeStatusPopup(QWidget *root)
{
    const int width = qMax(root->width(), 375);
    QWidget *panel = ScreenChrome::makeDimmedPopup(root, QStringLiteral("view_pop_status"),
                                                   QStringLiteral("popStatusPanel"), QRect(25, 90, width - 50, 470));
    QWidget *popup = panel->parentWidget();
    const int panelWidth = panel->width();

    QPushButton *back = AccountForm::makeButton(panel, QStringLiteral("‹ Back"), QStringLiteral("btn_pop_back"), QRect(8, 8, 80, 32));
    back->setFlat(true);
    connect(back, &QPushButton::clicked, this, &EditPersonalCardVC::Back_PopUp_Click);
    QLabel *title = ScreenChrome::makeLabel(panel, QStringLiteral("popStatusTitle"), 14, true);
    title->setText(QStringLiteral("Status"));
    title->setAlignment(Qt::AlignCenter);
    title->setGeometry(90, 8, panelWidth - 180, 32);

    img_pop_status = new platform::ImageView(panel);
    img_pop_status->setObjectName(QStringLiteral("img_pop_status"));
    img_pop_status->setContentMode(platform::ImageView::ScaleAspectFill);
    // Centres a 140-square image; on a 325-wide panel it starts at x 92.
    img_pop_status->setGeometry((panelWidth - 140) / 2, 48, 140, 140);
    btn_pop_image = AccountForm::makeButton(panel, QStringLiteral("Choose Image"), QStringLiteral("btn_pop_image"),
                                            QRect(15, 196, (panelWidth - 40) / 2, 32));
    // The two image buttons split the panel width less 40 between them. At 325 each is 142 wide,
    // the first at x 15 and the second at x 167, which leaves a gap of 10.
    btn_pop_remove = AccountForm::makeButton(panel, QStringLiteral("Remove Image"), QStringLiteral("btn_pop_remove"),
                                             QRect(25 + (panelWidth - 40) / 2, 196, (panelWidth - 40) / 2, 32));
    for (QPushButton *button : {btn_pop_image, btn_pop_remove})
        button->setFlat(true);
    btn_pop_remove->setStyleSheet(QStringLiteral("color: #c0392b;"));
    connect(btn_pop_image, &QPushButton::clicked, this, &EditPersonalCardVC::Pop_Edit_image_Clear_Click);
    connect(btn_pop_remove, &QPushButton::clicked, this, &EditPersonalCardVC::Pop_Delete_image_Clear_Click);

    txt_pop_status = CardEditorForm::makeTextView(panel, QStringLiteral("txt_pop_status"));
    txt_pop_status->setGeometry(15, 240, panelWidth - 30, 120);
    // Routes the text view's events through this controller's eventFilter.
    txt_pop_status->installEventFilter(this);
    btn_pop_clear = AccountForm::makeButton(panel, QStringLiteral("Clear"), QStringLiteral("btn_pop_clear"),
                                            QRect(panelWidth - 95, 364, 80, 28));
    btn_pop_clear->setFlat(true);
    connect(btn_pop_clear, &QPushButton::clicked, this, &EditPersonalCardVC::Pop_Txt_Clear_Click);
    btn_pop_submit = AccountForm::makeMainButton(panel, QStringLiteral("Submit"), QStringLiteral("btn_pop_submit"),
                                                 QRect(30, 404, panelWidth - 60, 48));
    connect(btn_pop_submit, &QPushButton::clicked, this, &EditPersonalCardVC::Pop_Up_SubmitClick);
    // Returns the dimmed layer rather than the inner panel, so a caller that shows or hides it
    // covers the whole page.
    return popup;
}

void EditPersonalCardVC::showStatusText(const QString &status)
{
    // Maps an empty status to kNoStatus; any other text is shown as it is.
    txt_status->setPlainText(status.isEmpty() ? kNoStatus : status);
}

void EditPersonalCardVC::Pop_Edit_image_Clear_Click()
{
    // Set before camera_click, so the picture picked next counts as the status image rather than
    // the profile photo.
    status_or_profile_id = kStatusTarget;
    camera_click();
}

void EditPersonalCardVC::ChangeStatusClick()
{
    // raise puts the pop-up above its sibling widgets, so the page cannot cover it.
    view_pop_status->show();
    view_pop_status->raise();
    // The clear button is shown again on each opening, because Pop_Txt_Clear_Click and
    // textViewDidEndEditing may have hidden it.
    btn_pop_remove->show();
    btn_pop_clear->show();
}

void EditPersonalCardVC::Back_PopUp_Click()
{
    // Only hides the pop-up; its text and any picked image are kept for the next opening.
    view_pop_status->hide();
}

void EditPersonalCardVC::Pop_Txt_Clear_Click()
{
    txt_pop_status->setPlainText(QString());
    btn_pop_clear->hide();
    txt_pop_status->clearFocus();
}

void EditPersonalCardVC::textViewDidEndEditing(QPlainTextEdit *textView)
{
    // Any text view may end up here; only the pop-up's own text view is handled.
    if (textView != txt_pop_status)
        return;
    const QString text = txt_pop_status->toPlainText();
    // Empty text, the placeholder or its lower-case form all count as no text. In that case the
    // placeholder is restored and the clear button hidden; typing "status" ends as "Status".
    if (text == kPlaceholderStatus || text == QLatin1String("status") || text.isEmpty()) {
        txt_pop_status->setPlainText(kPlaceholderStatus);
        btn_pop_clear->hide();
    } else {
        btn_pop_clear->show();
    }
}

void EditPersonalCardVC::Pop_Up_SubmitClick()
{
    // A status image the card already has counts: the text alone goes, and the image stays.
    if (txt_pop_status->toPlainText().isEmpty() && !data_pop_image && !m_statusImageOnBackend) {
        Toast::show(view(), QStringLiteral("Please update image or status"), 1.0);
        return;
    }
    // Passing false keeps or replaces the status image and never removes it.
    sendStatus(false);
}

void EditPersonalCardVC::Pop_Delete_image_Clear_Click()
{
    // The removal also sends the pop-up's current text, so the status text is saved along with it.
    sendStatus(true);
}

void EditPersonalCardVC::sendStatus(bool removeImage)
{
    // remove_image goes out as the string "1" or "0", and the picked image, if any, is passed to
    // both calls.
    const QJsonObject parameters{{QStringLiteral("friendly_status"), txt_pop_status->toPlainText()},
                                 {QStringLiteral("remove_image"), removeImage ? QStringLiteral("1") : QStringLiteral("0")}};
    if (removeImage)
        DeleteStatusImage_HTTPConnaction(parameters, data_pop_image);
    else
        UpadteStatusImage_HTTPConnaction(parameters, data_pop_image);
}

void EditPersonalCardVC::UpadteStatusImage_HTTPConnaction(const QJsonObject &parameters, const std::optional<QImage> &image)
{
    // With no picked image, an empty QImage is handed to the upload.
    BackendCall::upload(view(), QStringLiteral("updateFriendlyCard"), parameters, image.value_or(QImage()))
        .label(kAnswerLabel)
        .retryTag(RetryTags::UpdateStatusImage)
        .overlay(BackendCall::OverlayHide::KeepWhileRefreshing)
        .onSuccess([this](const BackendAnswer &answer) {
            StoreManager *store = StoreManager::shared();
            store->global_update_value = true;
            view_pop_status->hide();
            // The picked picture is shown at once. Below, an image URL from the answer replaces
            // it, and with no URL it is replaced by the dummy face.
            if (data_pop_image)
                img_status->setImage(QPixmap::fromImage(*data_pop_image));
            const QJsonObject data = answer.data.toObject();
            // Status and image are read back from the answer, not taken from what was sent, so the
            // screen shows what the backend kept.
            const QString status = CardScreenParts::fieldText(data, QStringLiteral("friendly_status"));
            const QString statusImage = CardScreenParts::fieldText(data, QStringLiteral("friendly_card"));
            showStatusText(status);
            if (!statusImage.isEmpty())
                setImageViewURL(img_status, imageURLFromBackendValue(statusImage), kDummyFace);
            else
                setImageViewImage(img_status, kDummyFace);
            // The picture sent is the backend's now: a later send does not upload it again.
            m_statusImageOnBackend = !statusImage.isEmpty();
            // From here on, Pop_Up_SubmitClick sees an image only through m_statusImageOnBackend.
            data_pop_image.reset();
            // The shared profile is updated only when the store holds one. Both keys are written,
            // and the image key may be an empty string.
            if (store->global_Personal_profile) {
                store->global_Personal_profile->insert(QStringLiteral("friendly_status"), status);
                store->global_Personal_profile->insert(QStringLiteral("friendly_card"), statusImage);
            }
            Toast::show(view(), answer.message, 1.0);
        })
        .start();
}

void EditPersonalCardVC::DeleteStatusImage_HTTPConnaction(const QJsonObject &parameters, const std::optional<QImage> &image)
{
    // The text is taken from the parameters before the call, because this success handler shows
    // and stores what was sent and never reads the answer's data.
    const QString status = parameters.value(QStringLiteral("friendly_status")).toString();
    BackendCall::upload(view(), QStringLiteral("updateFriendlyCard"), parameters, image.value_or(QImage()))
        .label(kAnswerLabel)
        .retryTag(RetryTags::DeleteStatusImage)
        .overlay(BackendCall::OverlayHide::KeepWhileRefreshing)
        .onSuccess([this, status](const BackendAnswer &answer) {
            StoreManager *store = StoreManager::shared();
            store->global_update_value = true;
            view_pop_status->hide();
            // Both image views return to the dummy face, and the local and backend image states
            // are cleared. After this, a submit needs either text or a newly picked picture.
            setImageViewImage(img_status, kDummyFace);
            setImageViewImage(img_pop_status, kDummyFace);
            data_pop_image.reset();
            m_statusImageOnBackend = false;
            // This sets the text directly, so an empty status shows blank here rather than
            // kNoStatus.
            txt_status->setPlainText(status);
            if (store->global_Personal_profile) {
                store->global_Personal_profile->insert(QStringLiteral("friendly_status"), status);
                // friendly_card is stored as an empty string to mark that there is no status
                // image.
                store->global_Personal_profile->insert(QStringLiteral("friendly_card"), QString());
            }
            Toast::show(view(), answer.message, 1.0);
        })
        .start();
}
