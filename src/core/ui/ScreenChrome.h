#pragma once
// The pieces every screen of the application draws the same way: the header bar with its back
// button and title, a sub-header bar of text buttons, and the white panels the content sits on.
#include <QRect>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace ScreenChrome {

constexpr int kHeaderHeight = 56;
constexpr int kSubHeaderHeight = 44;
inline const char *const kAccent = "#107be5";

// The header bar across the top of the parent: "‹" back button on the left, the title centred.
// The bar's own buttons (an edit button, say) go on its right through headerButton.
QWidget *makeHeader(QWidget *parent, const QString &title, QPushButton **backButton);
// A flat text button on the right end of the header.
QPushButton *headerButton(QWidget *header, const QString &title, const QString &objectName);

// A bar under the header (y = kHeaderHeight); its buttons share its width equally.
QWidget *makeSubHeader(QWidget *parent);
QPushButton *subHeaderButton(QWidget *subHeader, const QString &title, const QString &objectName);

// Places the header across the top of the root and the sub-header under it; returns the room
// left below them for the screen's body.
QRect placeBars(QWidget *root, QWidget *header, QWidget *subHeader);

// A white panel; its frame is set by the screen's layout.
QWidget *makePanel(QWidget *parent, const QString &objectName);
// A pop-up over the whole of parent: a dimmed backdrop named backdropName holding a white panel with
// round corners at panelFrame, which it returns.
QWidget *makeDimmedPopup(QWidget *parent, const QString &backdropName, const QString &panelName, const QRect &panelFrame);

// A text label for backend or peer data: plain text only.
QLabel *makeLabel(QWidget *parent, const QString &objectName, int pointSize = 0, bool bold = false);

} // namespace ScreenChrome
