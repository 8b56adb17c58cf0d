#pragma once
// The images the screens name ("tick_green", "dummy_face.png", menu icons, ...), drawn in code so
// the application carries no image files. A view or button shown with one keeps its name, so a
// test can tell which image a person sees.
#include <QPixmap>
#include <QString>

class QAbstractButton;
class QWidget;

namespace platform {
class ImageView;
}

// The picture for the name at the size; an unknown name gives a plain grey tile.
QPixmap imageNamed(const QString &name, int size = 48);

// Shows the named image ("" for none) on the button or image view and remembers the name.
void setButtonImage(QAbstractButton *button, const QString &name);
void setImageViewImage(platform::ImageView *view, const QString &name);
// Loads the URL into the image view with the named placeholder; the view's name is the URL then.
void setImageViewURL(platform::ImageView *view, const QString &url, const QString &placeholderName);

// The name last given to the view; "" when none.
QString imageNameOf(const QWidget *view);
