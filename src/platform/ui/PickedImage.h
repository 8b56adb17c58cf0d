#pragma once
// Reads a picture from a local file the user picked. Only a regular file is read, up to a size
// bound, and its content (not its name) decides whether it is a picture. A large photo is decoded
// scaled: JPEG decodes straight at a fraction of its size, so a 12-megapixel photo never sits in
// memory at full size.
#include <QImage>
#include <QSize>
#include <QString>

namespace platform {

class PickedImage
{
public:
    // Far above any photo a person picks.
    static constexpr qint64 kMaximumBytes = 64 * 1024 * 1024;
    // The longest side a picked picture keeps: more than a card or a photo upload ever needs.
    static constexpr int kLongestSide = 2048;

    // The picture in the file, or a null image and the message to show the user.
    static QImage read(const QString &path, QString *error = nullptr);

    // The size a picture of the original size is decoded at: halved, quartered or cut to an eighth
    // (the steps JPEG decodes at directly) until its longest side is within kLongestSide, and only
    // beyond an eighth fitted exactly.
    static QSize decodedSize(const QSize &original);
};

} // namespace platform
