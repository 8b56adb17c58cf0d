/*
 * Shows the user's card picture and uploads a replacement for it. showIn picks its source in
 * order: picture, then URL, then placeholder. uploadCroppedPicture sends the image through
 * BackendCall, tagged for retry. On acceptance it sets the store's update flag, runs `accepted`
 * and shows the backend's message.
 */
#include "cards/SavedPicture.h"

#include "core/net/BackendCall.h"
#include "core/store/StoreManager.h"
#include "core/ui/NamedImage.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Toast.h"

namespace {
const QString kLogLabel = QStringLiteral("Login Response Dict :%@");
constexpr double kSuccessToastDelay = 1.0;
}

void SavedPicture::showIn(platform::ImageView *view, const QString &placeholder) const
{
    if (!picture.isNull())
        showPicture(view, picture);
    else if (!url.isEmpty())
        setImageViewURL(view, url, placeholder);
    else
        setImageViewImage(view, placeholder);
}

void showPicture(platform::ImageView *view, const QImage &image)
{
    setImageViewImage(view, QString());
    view->setImage(QPixmap::fromImage(image));
}

void uploadCroppedPicture(QWidget *view, const QString &endpoint, const QString &retryTag, const QImage &image,
                          std::function<void(const BackendAnswer &)> accepted, std::function<void()> refused)
{
    BackendCall::upload(view, endpoint, QJsonObject(), image)
        .label(kLogLabel)
        .retryTag(retryTag)
        .overlay(BackendCall::OverlayHide::KeepWhileRefreshing)
        .onSuccess([view, accepted = std::move(accepted)](const BackendAnswer &answer) {
            // The flag is raised before `accepted` runs, so anything the callback opens already
            // sees it.
            StoreManager::shared()->global_update_value = true;
            accepted(answer);
            platform::Toast::show(view, answer.message, kSuccessToastDelay);
        })
        .onFailure([refused = std::move(refused)](const BackendAnswer &answer) {
            // An expired token calls neither callback; the retry under retryTag resends the
            // picture.
            if (answer.isAccessTokenExpired())
                return; // the retry sends the same picture
            refused();
        })
        .start();
}
