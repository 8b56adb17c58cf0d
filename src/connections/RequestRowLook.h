#pragma once
// How a request from another person looks wherever it is answered (a row of the request list,
// a row of the incoming-request overlay, the request list's answer bar): a white card with a
// soft shadow, the requester's photo with rounded corners, the name in bold, and the three
// answer buttons in their colours.
#include <QColor>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace platform {
class ImageView;
}

namespace RequestRowLook {

extern const QColor kAcceptGreen;
extern const QColor kRejectRed;
extern const QColor kSendText; // dark enough not to read as disabled

// The card a row's parts sit on ("back_view"), its photo and its name label.
QWidget *makeCard(QWidget *cell);
platform::ImageView *makePhoto(QWidget *card);
QLabel *makeName(QWidget *card);
// The rounded photo and the card's shadow; returns the card.
QWidget *roundPhotoAndShadowCard(QWidget *card, platform::ImageView *photo);
// The requester's name (plain text) and photo; a photo comes as a full URL, an empty one shows
// the stand-in face.
void showRequester(QLabel *name, platform::ImageView *photo, const QString &fullName, const QString &photoURL);

// A flat, bold answer button with its text colour.
QPushButton *makeAnswerButton(const QString &title, const QColor &textColor, const QString &name, QWidget *parent);
// The answer buttons' outlines, each in its colour.
void outlineAnswerButtons(QPushButton *accept, QPushButton *reject, QPushButton *send);

} // namespace RequestRowLook
