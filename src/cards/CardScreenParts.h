#pragma once
// What the friendly and business card screens share: the text of an answer field, the own-photo caches, the display-only field rows and the table mask.
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QLineEdit;

namespace platform {
class TableView;
}
class QWidget;

namespace CardScreenParts {

inline const QString kDummyFace = QStringLiteral("dummy_face.png");

// Fetches a card: the user's own from ownEndpoint, or another person's from otherEndpoint with
// their customer id; the scrubbed card goes to onCard. The overlay goes before the answer is read.
// A refusal or no answer at all is shown to the user and calls onFailed.
void fetchCard(QWidget *view, const QString &ownEndpoint, const QString &otherEndpoint,
               const std::optional<QString> &otherCustomerId, const QString &retryTag,
               std::function<void(const QJsonObject &card)> onCard, std::function<void()> onFailed);

// The field's "%@" text when the answer has it; "" when it is missing, so a card never shows
// "(null)".
QString fieldText(const QJsonObject &data, const QString &key);

// "+<dial code> <number>", or the number alone without a dial code.
QString phoneText(const QString &dialCode, const QString &number);

// The signed-in user's own photo, as the card answer gave it: a relative path goes into the
// user record "userDetails" under imageKey; the full URL goes to globalImage and the user
// default defaultsKey.
void cacheOwnPhoto(const QString &imageKey, const QString &path, const QString &url, QString &globalImage,
                   const QString &defaultsKey);

// A caption over a display-only field inside the panel, at y; returns the field.
QLineEdit *addFieldRow(QWidget *panel, const QString &caption, const QString &objectName, int y);
constexpr int kFieldRowHeight = 52;

// Clips the view to its bounds with the bottom corners rounded.
void roundBottomCorners(QWidget *view, double radius);

// A layout pass that runs once the current event is done, as the phone runs one after constraint
// changes; changes made during the pass itself do not ask for another.
class DeferredLayout
{
public:
    DeferredLayout(QObject *owner, std::function<void()> pass) : m_owner(owner), m_pass(std::move(pass)) {}
    void setNeedsLayout();

private:
    QObject *m_owner;
    std::function<void()> m_pass;
    bool m_scheduled = false;
    bool m_running = false;
};

} // namespace CardScreenParts
