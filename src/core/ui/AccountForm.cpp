/*
 * Builds the widgets the account forms share and keeps their look and state. Boxes carry integer
 * tags that FrameSetUp reads to round them into pills, and keepPillShapes reruns that pass on each
 * resize or show so the radius follows the current height. The password reveal toggle keeps its
 * open or closed state in the eye button's own tag. Country data flows from the "getCountries"
 * request into the StoreManager list. CountryCodeClick checks that list before opening the search,
 * and takeCountry writes the chosen country into the form's fields and the caller's strings.
 */
#include "core/ui/AccountForm.h"

#include "core/ui/SearchVC.h"
#include "core/net/BackendCall.h"
#include "core/store/StoreManager.h"
#include "core/ui/ScreenChrome.h"
#include "platform/ui/NavigationController.h"
#include "core/ui/SceneNavigation.h"
#include "platform/ui/Toast.h"
#include "platform/ui/View.h"

#include <QEvent>
#include <QJsonArray>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>

namespace AccountForm {

QPushButton *makeButton(QWidget *parent, const QString &title, const QString &objectName, const QRect &frame)
{
    auto *button = new QPushButton(title, parent);
    button->setObjectName(objectName);
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(frame);
    return button;
}

QWidget *makeBox(QWidget *parent, const QString &objectName, const QRect &frame, int tag)
{
    auto *box = new QWidget(parent);
    box->setObjectName(objectName);
    box->setGeometry(frame);
    // The tag is what FrameSetUp matches later to decide whether this box is rounded.
    platform::setTag(box, tag);
    platform::Layer &layer = platform::layerOf(box);
    layer.borderColor = QColor(200, 200, 200);
    layer.borderWidth = 1.0;
    layer.backgroundColor = Qt::white;
    platform::applyLayer(box);
    return box;
}

QLineEdit *makeField(QWidget *parent, const QString &objectName, const QString &placeholder)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setPlaceholderText(placeholder);
    field->setFrame(false);
    field->setStyleSheet(QStringLiteral("background: transparent;"));
    return field;
}

DialCodeBox makeDialCodeBox(QWidget *numberBox, int width)
{
    // The dial box is inset by the number box's border on the top, left and bottom so that border
    // stays visible: a 44-high number box with a 1.0 border gives a frame at (1, 1), width wide
    // and 42 high.
    const int border = int(platform::layerOf(numberBox).borderWidth);
    const QRect frame(border, border, width, numberBox->height() - 2 * border);
    DialCodeBox dial;
    // Tagged kInnerPillTag, so FrameSetUp rounds it only when the number box itself is a kPillTag
    // box directly under the root it is given.
    dial.box = makeBox(numberBox, QStringLiteral("view_code"), frame, kInnerPillTag);
    dial.field = makeField(dial.box, QStringLiteral("txt_code"), QStringLiteral("Code"));
    dial.field->setGeometry(0, 0, width, frame.height());
    dial.field->setAlignment(Qt::AlignCenter);
    dial.field->setReadOnly(true);
    dial.field->setFocusPolicy(Qt::NoFocus);
    // The button is created after the field, so as the later sibling it lies on top and takes the
    // clicks over the read-only code.
    dial.button = makeButton(dial.box, QString(), QStringLiteral("btn_code"), QRect(0, 0, width, frame.height()));
    dial.button->setFlat(true);
    return dial;
}

QPushButton *makeMainButton(QWidget *parent, const QString &title, const QString &objectName, const QRect &frame)
{
    QPushButton *button = makeButton(parent, title, objectName, frame);
    // A radius of half the frame height makes the ends fully round, using integer division: a
    // 44-high frame gets 22px, a 45-high frame also gets 22px.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-weight: bold; border: none; "
                                         "border-radius: %2px; }")
                              .arg(QLatin1String(ScreenChrome::kAccent))
                              .arg(frame.height() / 2));
    return button;
}

void FrameSetUp(QWidget *root)
{
    // The radius is read from the box's current height on each call, so a box whose height changed
    // is rounded to its new size.
    const auto pill = [](QWidget *box) {
        platform::layerOf(box).cornerRadius = box->height() / 2.0;
        platform::applyLayer(box);
    };
    // Only direct children of root, and the direct children of those, are examined; a tagged box
    // nested deeper keeps square corners.
    for (QWidget *child : root->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (platform::tagOf(child) != kPillTag)
            continue;
        pill(child);
        for (QWidget *inner : child->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (platform::tagOf(inner) == kInnerPillTag)
                pill(inner);
    }
}

namespace {

class LayoutPass : public QObject
{
public:
    using QObject::QObject;

protected:
    // Returning false lets the resize or show reach the widget as usual; the filter only adds the
    // corner pass. The cast holds because keepPillShapes installs it only on a QWidget.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            FrameSetUp(static_cast<QWidget *>(watched));
        return false;
    }
};

} // namespace

void keepPillShapes(QWidget *root)
{
    // The filter is parented to root, so it is destroyed with root. The immediate FrameSetUp
    // rounds the boxes at their present size before any event arrives.
    root->installEventFilter(new LayoutPass(root));
    FrameSetUp(root);
}

void hidePassword(QPushButton *eye, QLineEdit *field)
{
    // Tag 0 is the hidden state that EyeOpenCose tests.
    platform::setTag(eye, 0);
    eye->setText(QStringLiteral("Show"));
    field->setEchoMode(QLineEdit::Password);
}

void EyeOpenCose(QPushButton *eye, QLineEdit *field)
{
    // Any nonzero tag counts as shown, so the next press hides the text again.
    if (platform::tagOf(eye) != 0) {
        hidePassword(eye, field);
    } else {
        platform::setTag(eye, 1);
        eye->setText(QStringLiteral("Hide"));
        field->setEchoMode(QLineEdit::Normal);
    }
}

bool validateEmailWithString(const QString &checkString, QLineEdit *field, QLineEdit *emailField,
                             const std::function<void()> &onMatch)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}")));
    const bool matched = pattern.match(checkString).hasMatch();
    if (matched) {
        if (onMatch)
            onMatch();
    } else if (field && field == emailField) {
        field->setText(QString());
        field->setPlaceholderText(QStringLiteral("Enter valid Email ID"));
    }
    return matched;
}

BackendCall countryListCall(QWidget *view, const std::function<void()> &loaded)
{
    // No retry tag: a refused list is shown like any refusal.
    BackendCall call = BackendCall::get(view, QStringLiteral("getCountries"));
    // The handler captures loaded by value, so it does not depend on the caller's reference. Each
    // element of the answer's data array is passed to the store in order, and loaded runs after
    // the last one.
    call.onSuccess([loaded](const BackendAnswer &answer) {
        StoreManager *store = StoreManager::shared();
        for (const QJsonValue &row : answer.data.toArray())
            store->CountriesList(row.toObject());
        if (loaded)
            loaded();
    });
    // Returned without being started, so the caller decides when to call start and what to set
    // first.
    return call;
}

void CountryList_HTTPConnaction(QWidget *view, const std::function<void()> &loaded)
{
    countryListCall(view, loaded).label(QStringLiteral("Login Response String :%@")).start();
}

void fetchCountriesWhenEmpty(QWidget *view)
{
    // A request goes out only when the list is empty; a list with any rows is not refreshed here.
    if (StoreManager::shared()->country_list.isEmpty())
        CountryList_HTTPConnaction(view);
}

void CountryCodeClick(platform::ViewController *from, SearchViewDelegates *delegate)
{
    // With no countries the search would have nothing to list, so a toast is shown and nothing is
    // pushed.
    if (StoreManager::shared()->country_list.isEmpty()) {
        platform::Toast::show(from->view(), QStringLiteral("No countries found"), 1.0);
        return;
    }
    // The delegate is set in the configure step, before the scene is pushed.
    pushScene<SearchVC>(from, [delegate](SearchVC &search) { search.setDelegates(delegate); });
}

void takeCountry(const CountryModel &country, QLineEdit *phoneField, QLineEdit *codeField, QString *regionCode,
                 QString *dialCode)
{
    // The number field is enabled only once a country is chosen, and focus moves there so typing
    // can begin.
    phoneField->setEnabled(true);
    phoneField->setFocus();
    codeField->setText(country.phonecode);
    *regionCode = country.iso;
    *dialCode = country.phonecode;
}

} // namespace AccountForm
