#pragma once
// What the account screens (sign-in, registration, one-time password, passwords) and the card
// editors draw and check the same way: the pill-shaped boxes of their forms, the password reveal
// toggle, the e-mail address check and the country list fetched when the store has none.
#include "core/store/CountryModel.h"

#include <QString>
#include <functional>
#include <memory>

class BackendCall;
class SearchViewDelegates;
namespace platform {
class ViewController;
}

class QLineEdit;
class QPushButton;
class QRect;
class QWidget;

namespace AccountForm {

// The tags of the form's boxes that get pill-shaped corners: a box (1000) on the screen's view,
// and a box (999) inside one.
constexpr int kPillTag = 1000;
constexpr int kInnerPillTag = 999;

// A form button that does not take the focus (a tap ends no field's editing, as on the phone).
QPushButton *makeButton(QWidget *parent, const QString &title, const QString &objectName, const QRect &frame);
// A bordered white box for a field, with its tag.
QWidget *makeBox(QWidget *parent, const QString &objectName, const QRect &frame, int tag);
// A frameless field with its hint, to sit inside a box.
QLineEdit *makeField(QWidget *parent, const QString &objectName, const QString &placeholder);
// The dial-code box at the start of a number box: a pill with the read-only, centred code under
// a flat button that chooses the country. The focus never stops on the code, so its "Code" hint
// stays in sight. The box sits inside the number box's border, which stays whole around it.
struct DialCodeBox
{
    QWidget *box = nullptr;
    QLineEdit *field = nullptr;
    QPushButton *button = nullptr;
};
DialCodeBox makeDialCodeBox(QWidget *numberBox, int width);
// The round, filled button that sends the form.
QPushButton *makeMainButton(QWidget *parent, const QString &title, const QString &objectName, const QRect &frame);

// Every direct subview of root tagged kPillTag, and every direct subview of those tagged
// kInnerPillTag, gets a corner radius of half its height.
void FrameSetUp(QWidget *root);
// Runs FrameSetUp on every layout pass of root (a resize or a show).
void keepPillShapes(QWidget *root);

// The reveal toggle: a hidden password (tag 0) is shown, a shown one (tag 1) hidden again.
void EyeOpenCose(QPushButton *eye, QLineEdit *field);
// The starting state: tag 0, the closed eye, secure entry.
void hidePassword(QPushButton *eye, QLineEdit *field);

// The e-mail check: the whole text against the address pattern, nothing trimmed. On a match
// onMatch moves the screen on; on no match, when field is the screen's own e-mail field, the
// field is cleared and asks for a valid address. No toast.
bool validateEmailWithString(const QString &checkString, QLineEdit *field, QLineEdit *emailField,
                             const std::function<void()> &onMatch);

// The "getCountries" request whose rows go into the store, under the screen's progress overlay;
// loaded runs after the countries are added. A refusal is shown as a toast of its "message".
// The landing screen starts it as it is; the account screens log the answer too.
BackendCall countryListCall(QWidget *view, const std::function<void()> &loaded = nullptr);
// Fetches the list as the account screens do, the answer logged.
void CountryList_HTTPConnaction(QWidget *view, const std::function<void()> &loaded = nullptr);
// The same, only when the store has no countries yet.
void fetchCountriesWhenEmpty(QWidget *view);

// The dial-code button of a form that needs a loaded list: "No countries found" while the store
// has none, else the country search with the screen as its delegate.
void CountryCodeClick(platform::ViewController *from, SearchViewDelegates *delegate);
// The chosen country on such a form: the number field opens and takes the focus, the code box
// shows the dial code without "+", and the screen keeps the region and the dial code.
void takeCountry(const CountryModel &country, QLineEdit *phoneField, QLineEdit *codeField, QString *regionCode,
                 QString *dialCode);

} // namespace AccountForm
