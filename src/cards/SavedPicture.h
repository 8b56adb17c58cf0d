#pragma once
// A picture of the signed-in user's own card that an editor replaces by picking, cropping and
// uploading at once: what the backend holds now (the card's at load, then the last upload it
// accepted), shown again after a cancelled crop or a refused upload.
#include <QImage>
#include <QString>
#include <functional>

struct BackendAnswer;
class QWidget;

namespace platform {
class ImageView;
}

struct SavedPicture
{
    QString url;    // from the card; "" for none
    QImage picture; // accepted since; wins over the URL

    bool exists() const { return !picture.isNull() || !url.isEmpty(); }
    // The picture, else the URL's with the placeholder while it loads, else the placeholder.
    void showIn(platform::ImageView *view, const QString &placeholder) const;
};

// A picture held in memory, shown without a name.
void showPicture(platform::ImageView *view, const QImage &image);

// Sends the cropped picture as the part "image". Accepted, the card screens fetch again, the
// backend's message shows and `accepted` runs (the screen keeps the picture as saved). Refused for
// good, `refused` runs; an expired access token is refreshed and the screen's retry sends the same
// picture again.
void uploadCroppedPicture(QWidget *view, const QString &endpoint, const QString &retryTag, const QImage &image,
                          std::function<void(const BackendAnswer &answer)> accepted, std::function<void()> refused);
