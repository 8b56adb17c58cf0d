// The friendly card editor against the local backend, driven as a person would: the form filled
// from the own card and saved, its checks, the hobby rows and gender pills, the phone change through
// a one-time password, the photo picked, cropped and uploaded, and the status pop-up.
#include "CardTestKit.h"
#include "account/ForgotVC.h"
#include "account/OTPVerifyVC.h"
#include "cards/EditPersonalCardVC.h"
#include "cards/EditPersonalCell.h"
#include "cards/FriendlyCardVC.h"
#include "cards/GenderListCell.h"
#include "core/net/BackendSettings.h"
#include "core/net/RetryTags.h"
#include "core/ui/NamedImage.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Toast.h"
#include "support/ImagePickerDriver.h"
#include "support/LookAt.h"
#include "support/TextFit.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

using namespace cardkit;
using platform::IndexPath;
using platform::Toast;

namespace {

// Endpoint names as the backend journal records them.
const QString kOwnEndpoint = QStringLiteral("getUserPersonalProfile");
const QString kSave = QStringLiteral("updatePersonalProfile");
const QString kPhoto = QStringLiteral("updatePersonalImage");
const QString kStatus = QStringLiteral("updateFriendlyCard");
// The seeded card's photo path; the editor shows it with the image base in front.
const QString kCardPhoto = QStringLiteral("profile/demo-personal.jpg");

using harness::waitForTop;

QList<ReceivedRequest> requestsFor(const LocalBackend &backend, const QString &endpoint)
{
    return backend.requestsTo(endpoint);
}

// The "data" field of a save request, parsed as a JSON object.
QJsonObject savedData(const ReceivedRequest &request)
{
    return QJsonDocument::fromJson(request.field("data").toUtf8()).object();
}

// Sends no Return, unlike the business test's typeInto, so the editing ends only when the focus
// moves or a button is tapped.
void typeInto(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->clear();
    QTest::keyClicks(field, text);
}

// Fails the test on a missing or hidden button, where a click would otherwise be silently lost.
void click(QAbstractButton *button)
{
    QVERIFY(button);
    QVERIFY(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
}

// Null for a row that has no cell, as happens for rows out of sight.
EditPersonalCell *hobbyRow(EditPersonalCardVC *editor, int row)
{
    return qobject_cast<EditPersonalCell *>(editor->tbl_list->cellForRowAtIndexPath(IndexPath::forRow(row)));
}

// Looks at the first ten pills and counts a pill as chosen when its text is drawn white; every one
// of the ten must have a cell.
QStringList selectedPills(EditPersonalCardVC *editor)
{
    QStringList titles;
    for (int item = 0; item < 10; ++item) {
        auto *cell = static_cast<GenderListCell *>(editor->collection_genders->cellForItemAtIndexPath(IndexPath::forItem(item)));
        if (cell->btn_gender->palette().color(QPalette::ButtonText) == QColor(Qt::white))
            titles << cell->btn_gender->text();
    }
    return titles;
}

// Null when none of the first ten pills has that title.
QPushButton *pill(EditPersonalCardVC *editor, const QString &title)
{
    for (int item = 0; item < 10; ++item) {
        auto *cell = static_cast<GenderListCell *>(editor->collection_genders->cellForItemAtIndexPath(IndexPath::forItem(item)));
        if (cell->btn_gender->text() == title)
            return cell->btn_gender;
    }
    return nullptr;
}

// A picture of two colour halves, so a crop shows which part it kept.
QImage halves(QColor left, QColor right)
{
    // 300 × 200, so the square crop has to cut the wider side.
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(left);
    // Columns 150 to 299 take the right-hand colour.
    for (int x = 150; x < 300; ++x)
        for (int y = 0; y < 200; ++y)
            image.setPixel(x, y, right.rgb());
    return image;
}

} // namespace

class EditPersonalCardTest : public QObject
{
    Q_OBJECT

private:
    // Started once in initTestCase and shared by every test.
    std::unique_ptr<LocalBackend> m_backend;
    // The account as first seeded; init writes it back before every launch.
    QJsonObject m_seededCard;
    QJsonObject m_seededRecord;
    // Set as the picker's library folder and holding halves.png.
    QTemporaryDir m_pictures;

    Account &demo() { return *m_backend->state().accountById("101"); }

    // The own card, then its Edit: the editor on top, filled.
    EditPersonalCardVC *openEditor()
    {
        auto *card = pushCard<FriendlyCardVC>(QStringLiteral("FriendlyCardVC"));
        if (!waitForAnswer(*m_backend, kOwnEndpoint, card->view()))
            return nullptr;
        QTest::mouseClick(card->btn_edit, Qt::LeftButton);
        // Waits until a screen of that type is on top; null if none ever is.
        auto *editor = waitForTop<EditPersonalCardVC>();
        if (editor)
            harness::runQueuedWork(); // the first layout
        return editor;
    }

    // Waits until the request to the endpoint has been answered and its overlay has gone (or the
    // screen itself, which a save pops).
    bool waitForRequest(const QString &endpoint, QWidget *view, int count = 1)
    {
        return harness::waitForAnswer(*m_backend, endpoint, view, count);
    }

private slots:
    void initTestCase()
    {
        m_backend = backendfixture::startBackend();
        m_seededCard = demo().personalCard;
        m_seededRecord = demo().record;
        QVERIFY(m_pictures.isValid());
        QVERIFY(halves(Qt::red, Qt::blue).save(m_pictures.filePath("halves.png")));
        platform::ImagePickerController::setLibraryFolder(m_pictures.path());
    }

    void init()
    {
        harness::clearStoredState();
        demo().personalCard = m_seededCard;
        demo().record = m_seededRecord;
        // The restored account is also saved into the backend's storage, and the test fails if
        // that write fails.
        QVERIFY(m_backend->state().saveAccount(demo()));
        launchSignedIn(*m_backend, "101");
        // Cleared after the launch, so requests sent while signing in aren't counted.
        m_backend->clearJournal();
        Toast::clearRecent();
    }

    void cleanup() { harness::terminate(); }

    // The whole form filled from the card, changed, saved, and shown on the card afterwards.
    void editAndSaveShowsOnTheCard()
    {
        EditPersonalCardVC *editor = openEditor();
        QVERIFY(editor);
        QCOMPARE(editor->txt_company_name->text(), QString("Demo User"));
        QCOMPARE(editor->txt_job_title->text(), QString("Demo"));
        QCOMPARE(editor->txt_email->text(), QString("demo@quorvantel.test"));
        QCOMPARE(editor->txt_location->text(), QString("Westminster, London"));
        QCOMPARE(editor->txt_mobile->text(), QString("9876543210"));
        // The mobile field is disabled; the number changes only through "Change" and a one-time
        // password.
        QVERIFY(!editor->txt_mobile->isEnabled());
        QCOMPARE(editor->txt_code->text(), QString("+91"));
        QTRY_COMPARE(editor->str_selected_country_code, QString("IN")); // once the country list has come
        QCOMPARE(editor->btn_verify->text(), QString("Change"));
        QCOMPARE(hobbyRow(editor, 0)->txt_name->text(), QString("Cycling"));
        QCOMPARE(hobbyRow(editor, 1)->txt_name->text(), QString("Photography"));
        QVERIFY(editor->btn_remove_cell->isHidden());
        // The seeded card is single and not open to a relationship.
        QCOMPARE(imageNameOf(editor->btn_single), QString("radio"));
        QCOMPARE(imageNameOf(editor->btn_open_close), QString("untick_grey"));
        QCOMPARE(imageNameOf(editor->img_profile), BackendSettings::imageBase() + kCardPhoto);
        QCOMPARE(editor->txt_status->toPlainText(), QString("No status available"));
        QVERIFY(editor->view_pop_status->isHidden());
        LOOK_AT("edit-friendly-card");
        // Brings the submit button into sight for the second look.
        editor->scrolling->ensureWidgetVisible(editor->btn_submit);
        LOOK_AT("edit-friendly-card-bottom");

        typeInto(editor->txt_job_title, "Dee");
        typeInto(editor->txt_location, "Camden, London");
        click(editor->btn_add_cell);
        // A new hobby row holds "0" in the list until something is typed into it.
        QCOMPARE(editor->array_list, QStringList({"Cycling", "Photography", "0"}));
        typeInto(hobbyRow(editor, 2)->txt_name, "Chess");
        click(pill(editor, "Male"));
        click(pill(editor, "Gay"));
        // Married and open go out below as rel_status "1" and is_rel_open "1".
        click(editor->btn_married);
        click(editor->btn_open_close);
        click(editor->btn_submit);

        QVERIFY(waitForRequest(kSave, editor->view()));
        const QJsonObject sent = savedData(requestsFor(*m_backend, kSave).first());
        QCOMPARE(sent.value("nick_name").toString(), QString("Dee"));
        QCOMPARE(sent.value("business_mobile").toString(), QString("9876543210"));
        QCOMPARE(sent.value("hobbies").toArray(), QJsonArray({"Cycling", "Photography", "Chess"}));
        QCOMPARE(sent.value("gender_interests").toArray(), QJsonArray({"2", "3"}));
        QCOMPARE(sent.value("rel_status"), QJsonValue("1"));
        QCOMPARE(sent.value("is_rel_open"), QJsonValue("1"));
        // Exactly nine keys go out, so no field is sent twice or added.
        QCOMPARE(sent.size(), 9);

        auto *card = waitForTop<FriendlyCardVC>();
        QVERIFY(card);
        // After the editor pops, the card loads again; the second answer carries the saved values.
        QVERIFY(waitForAnswer(*m_backend, kOwnEndpoint, card->view(), 2));
        QCOMPARE(card->txt_job_title->text(), QString("Dee"));
        QCOMPARE(card->txt_location->text(), QString("Camden, London"));
        QCOMPARE(card->hobby_array_list, QStringList({"Cycling", "Photography", "Chess"}));
        QCOMPARE(card->gender_array_list, QJsonArray({"2", "3"}));
        // Married and Yes are what CardTexts gives for "1".
        QCOMPARE(card->str_single_married, QString("Married"));
        QCOMPARE(card->str_open_close, QString("Yes"));
    }

    // The checks in their order; a refused form sends nothing.
    void saveChecks_data()
    {
        // change names the one edit made to the filled form; an empty toast means the save must go
        // through.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("toast");
        QTest::newRow("full name empty") << "full name" << "Please enter all fields";
        QTest::newRow("location empty") << "location" << "Please enter all fields";
        // An e-mail that isn't an address gives the same toast as an empty field, and then the
        // field's placeholder asks for a valid one.
        QTest::newRow("e-mail not an address") << "email" << "Please enter all fields";
        QTest::newRow("hobby row added, not typed in") << "new hobby" << "Please enter hobbies";
        QTest::newRow("hobby typed as 0") << "hobby 0" << "Please enter hobbies";
        QTest::newRow("hobby emptied") << "hobby empty" << "Please enter hobbies";
        // With both rows deleted the save goes, with empty hobbies: no rows isn't treated like an
        // empty row.
        QTest::newRow("no hobbies at all") << "no hobbies" << "";
    }
    void saveChecks()
    {
        QFETCH(QString, change);
        QFETCH(QString, toast);
        EditPersonalCardVC *editor = openEditor();
        QVERIFY(editor);
        if (change == "full name")
            typeInto(editor->txt_company_name, "");
        else if (change == "location")
            typeInto(editor->txt_location, "");
        else if (change == "email") {
            typeInto(editor->txt_email, "not-an-address");
            editor->txt_location->setFocus(); // the e-mail field ends its editing
        }
        else if (change == "new hobby")
            click(editor->btn_add_cell);
        else if (change == "hobby 0")
            typeInto(hobbyRow(editor, 1)->txt_name, "0");
        else if (change == "hobby empty")
            typeInto(hobbyRow(editor, 0)->txt_name, "");
        else if (change == "no hobbies")
            for (int i = 0; i < 2; ++i)
                click(hobbyRow(editor, 0)->btn_delete);
        // Submit is tapped with the focus still in the edited field.
        click(editor->btn_submit);
        if (change == "email")
            QCOMPARE(editor->txt_email->placeholderText(), QString("Enter valid Email ID"));
        if (toast.isEmpty()) {
            QVERIFY(waitForRequest(kSave, editor->view()));
            QCOMPARE(savedData(requestsFor(*m_backend, kSave).first()).value("hobbies").toArray(), QJsonArray());
            return;
        }
        QTRY_COMPARE(Toast::lastText(), toast);
        QTRY_COMPARE(editor->str_selected_country_code, QString("IN")); // the editor's country list has come
        // Makes sure any request the tap might have sent has reached the backend before the check
        // that none did.
        QVERIFY(harness::backendRoundTrip());
        QVERIFY(requestsFor(*m_backend, kSave).isEmpty());
        // A refused form keeps the editor on top for another try.
        QCOMPARE(topScreen(), editor);
    }

    // Adding and removing hobby rows, and an end of editing that comes after its row went.
    void hobbyRows_data()
    {
        // Comma-separated steps run in order; hobbies is the list expected after the last step.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("hobbies");
        QTest::newRow("add shows an empty row") << "add" << QStringList({"Cycling", "Photography", "0"});
        QTest::newRow("remove last") << "remove-last" << QStringList({"Cycling"});
        // Removing from an empty list does nothing: three removals of two rows leave none.
        QTest::newRow("remove last of none") << "remove-last,remove-last,remove-last" << QStringList();
        QTest::newRow("remove the first row") << "delete-0" << QStringList({"Photography"});
        // Text typed in row 1 follows its row when row 0 goes, so the single remaining row holds
        // "Kites".
        QTest::newRow("typing then removing another row") << "type-1,delete-0" << QStringList({"Kites"});
        // Deleting the row being typed in drops its text; the end of editing that follows must not
        // write that text into another row.
        QTest::newRow("removing the row being typed in") << "type-1,delete-1" << QStringList({"Cycling"});
        QTest::newRow("late end of editing of a removed row") << "late-1" << QStringList({"Cycling"});
    }
    void hobbyRows()
    {
        QFETCH(QString, steps);
        QFETCH(QStringList, hobbies);
        EditPersonalCardVC *editor = openEditor();
        QVERIFY(editor);
        for (const QString &step : steps.split(',')) {
            if (step == "add") {
                click(editor->btn_add_cell);
                QCOMPARE(hobbyRow(editor, 2)->txt_name->text(), QString());
            } else if (step == "remove-last") {
                // Called directly: removes the last row, if there is one.
                editor->RemoveCellClick();
            } else if (step.startsWith("delete-")) {
                click(hobbyRow(editor, step.mid(7).toInt())->btn_delete);
            } else if (step == "type-1") {
                QLineEdit *field = hobbyRow(editor, 1)->txt_name;
                typeInto(field, "Kites");
                QVERIFY(field->hasFocus()); // still being edited when the delete is tapped
            } else if (step == "late-1") {
                // The field of row 1, its row removed while it was edited, ends its editing only now.
                QLineEdit *field = hobbyRow(editor, 1)->txt_name;
                // The entry is removed from the list alone, while its field stays alive, so the
                // end of editing arrives for a row that is gone and must leave ["Cycling"]
                // untouched.
                editor->array_list.removeAt(1);
                field->setText("Late");
                editor->textFieldDidEndEditing(field);
            }
        }
        QCOMPARE(editor->array_list, hobbies);
        // In the late case the table was never told of the removal, so its rows aren't compared.
        if (steps.startsWith("late"))
            return;
        QCOMPARE(editor->tbl_list->numberOfRowsInSection(0), hobbies.size());
        // Each row is 100 tall, and the add-row view sits right under the list.
        QCOMPARE(editor->tbl_list->height(), 100 * int(hobbies.size()));
        QCOMPARE(editor->view_add_cell->y(), editor->tbl_list->height());
    }

    // A card of 20,000 hobbies: the editor builds the rows in sight only; a row far down, typed in
    // and scrolled away from, keeps what was typed; Save sends back every hobby.
    void thousandsOfHobbiesAreBuiltInSightAndAllSaved()
    {
        constexpr int kEntries = 20000;
        // The card gets 20,000 hobbies, H0 to H19999, and is saved so the launch loads them.
        demo().personalCard.insert("hobbies", manyEntries(kEntries, [](int i) { return QString("H%1").arg(i); }));
        QVERIFY(m_backend->state().saveAccount(demo()));
        // Raises the save body limit so the 20,000-hobby request isn't refused for its size.
        m_backend->setBodyLimit(kSave, 16 * 1024 * 1024);
        EditPersonalCardVC *editor = openEditor();
        QVERIFY(editor);
        QCOMPARE(editor->tbl_list->numberOfRowsInSection(0), kEntries);
        QVERIFY2(widgetCount(editor) < 1000, qPrintable(QString::number(widgetCount(editor))));

        editor->tbl_list->scrollToRowAtIndexPath(IndexPath::forRow(kEntries - 2), platform::TableView::ScrollPosition::None);
        QVERIFY(hobbyRow(editor, kEntries - 2));
        typeInto(hobbyRow(editor, kEntries - 2)->txt_name, "Kites");
        // Scrolling back to the top drops the far row's cell, so the typed text must already be
        // held in array_list.
        editor->scrolling->verticalScrollBar()->setValue(0);
        QVERIFY(!hobbyRow(editor, kEntries - 2));
        QCOMPARE(editor->array_list.at(kEntries - 2), QString("Kites"));
        QVERIFY2(widgetCount(editor) < 1000, qPrintable(QString::number(widgetCount(editor))));

        click(editor->btn_submit);
        QVERIFY(waitForRequest(kSave, editor->view()));
        const QJsonArray sent = savedData(requestsFor(*m_backend, kSave).first()).value("hobbies").toArray();
        QCOMPARE(sent.size(), kEntries);
        QCOMPARE(sent.at(0).toString(), QString("H0"));
        QCOMPARE(sent.at(kEntries - 2).toString(), QString("Kites"));
        QCOMPARE(sent.at(kEntries - 1).toString(), QString("H19999"));
    }

    // Ids that come as numbers or texts (and twice) show as chosen, turn off, and go out once.
    void genderPillsWithNumericAndTextIds()
    {
        // Ids 1 and 4 each come twice, once as a number and once as text; the editor keeps each
        // one once, as text, in the order of first appearance.
        demo().personalCard.insert("gender_interests", QJsonArray({1, "4", 4.0, "1"}));
        EditPersonalCardVC *editor = openEditor();
        QVERIFY(editor);
        QCOMPARE(editor->array_selected_genders, QStringList({"1", "4"}));
        QCOMPARE(selectedPills(editor), QStringList({"Male", "Lesbian"}));
        click(pill(editor, "Male"));
        click(pill(editor, "Pansexual"));
        click(pill(editor, "Queer"));
        // Tapped twice, Queer turns on and then off again.
        click(pill(editor, "Queer"));
        QCOMPARE(selectedPills(editor), QStringList({"Lesbian", "Pansexual"}));
        click(editor->btn_submit);
        QVERIFY(waitForRequest(kSave, editor->view()));
        // Male off leaves "4", and Pansexual adds "10"; Queer, turned off, is not sent.
        QCOMPARE(savedData(requestsFor(*m_backend, kSave).first()).value("gender_interests").toArray(),
                 QJsonArray({"4", "10"}));
    }

    // A save that needed a token refresh sends the text of that save, not the form as edited since.
    void aRefreshedSaveSendsTheFailedSave()
    {
        EditPersonalCardVC *editor = openEditor();
        QVERIFY(editor);
        typeInto(editor->txt_job_title, "First");
        // Only the next save is refused with an expired-token answer; the app then refreshes and
        // sends again.
        m_backend->answerOnce(kSave, false, 410000, "Access token expired");
        click(editor->btn_submit);
        QTRY_COMPARE(requestsFor(*m_backend, kSave).size(), 2);
        // The retry's body equals the first one byte for byte, not the form as it stands now.
        QCOMPARE(requestsFor(*m_backend, kSave).at(0).body, requestsFor(*m_backend, kSave).at(1).body);
        QVERIFY(waitForTop<FriendlyCardVC>());
        QCOMPARE(demo().personalCard.value("nick_name").toString(), QString("First"));
    }

    // "Change" → the one-time password to the new number → "updateMobile" → back in the editor
    // with the new number, which the next save sends. A wrong code changes nothing.
    void phoneChangeRoad_data()
    {
        QTest::addColumn<bool>("rightCode");
        QTest::newRow("right code") << true;
        QTest::newRow("wrong code") << false;
    }
    void phoneChangeRoad()
    {
        QFETCH(bool, rightCode);
        const QString newNumber = QStringLiteral("9812345670");
        EditPersonalCardVC *editor = openEditor();
        QVERIFY(editor);
        click(editor->btn_verify);
        auto *forgot = waitForTop<ForgotVC>();
        QVERIFY(forgot);
        // The back button names the screen it leads back to.
        QCOMPARE(forgot->btn_back->text(), QString("‹ Change Contact"));
        if (rightCode)
            LOOK_AT("edit-friendly-card-change-contact");
        // Waits for the country list before looking up India in it.
        QTRY_VERIFY(!StoreManager::shared()->country_list.isEmpty());
        std::shared_ptr<CountryModel> india;
        for (const auto &country : StoreManager::shared()->country_list)
            if (country->iso == "IN")
                india = country;
        // Calls the country picker's selection handler directly with India's entry.
        forgot->SearchSelected_CountryIndexPath(india);
        typeInto(forgot->txt_phone, newNumber);
        click(forgot->view()->findChild<QPushButton *>("btn_submit"));

        auto *entry = waitForTop<OTPVerifyVC>();
        QVERIFY(entry);
        const QList<ReceivedRequest> sent = requestsFor(*m_backend, "sendOtp");
        QCOMPARE(sent.size(), 1);
        // The one-time password request carries the signed-in customer's id.
        QCOMPARE(sent.first().field("customer_id"), QString("101"));
        // The code the backend sent by SMS for dial code 91 and the new number.
        QString code = m_backend->state().sms().lastOneTimePassword("91", newNumber);
        if (!rightCode)
            code = code == "1111" ? "2222" : "1111";
        // Each digit goes into its box through the text-change handler, as typing would.
        for (auto [field, digit] : {std::pair{entry->txt_1, 0}, {entry->txt_2, 1}, {entry->txt_3, 2}, {entry->txt_4, 3}})
            entry->shouldChangeCharactersInRange(field, code.mid(digit, 1));
        click(entry->view()->findChild<QPushButton *>("btn_submit"));

        if (!rightCode) {
            QTRY_COMPARE(Toast::lastText(), QString("Invalid OTP"));
            QCOMPARE(topScreen(), entry);
            QVERIFY(requestsFor(*m_backend, "updateMobile").isEmpty());
            // The record keeps the old number, and no update request was sent.
            QCOMPARE(demo().record.value("mobile").toString(), QString("9876543210"));
            click(entry->view()->findChild<QPushButton *>("backButton"));
            click(forgot->btn_back);
            QTRY_COMPARE(topScreen(), editor);
            QCOMPARE(editor->txt_mobile->text(), QString("9876543210"));
            return;
        }
        QTRY_COMPARE(topScreen(), editor);
        QCOMPARE(demo().record.value("mobile").toString(), newNumber);
        QCOMPARE(editor->txt_mobile->text(), newNumber);
        QCOMPARE(editor->txt_code->text(), QString("+91"));
        QCOMPARE(editor->str_selected_country_code, QString("IN"));
        // A verified change also sets the shared store's global_mobile_verify.
        QVERIFY(StoreManager::shared()->global_mobile_verify);
        click(editor->btn_submit);
        QVERIFY(waitForRequest(kSave, editor->view()));
        // The next save sends the new number as business_mobile.
        QCOMPARE(savedData(requestsFor(*m_backend, kSave).first()).value("business_mobile").toString(), newNumber);
        QVERIFY(waitForTop<FriendlyCardVC>());
    }

    // A photo picked, cropped and uploaded at once shows on the card; a cancelled crop or a refused
    // upload shows the photo the backend still has.
    void photo_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("uploaded") << "upload";
        QTest::newRow("crop cancelled") << "cancel";
        QTest::newRow("upload refused") << "refused";
        QTest::newRow("upload after a token refresh") << "refresh";
    }
    void photo()
    {
        QFETCH(QString, ending);
        EditPersonalCardVC *editor = openEditor();
        QVERIFY(editor);
        const QString cardPhoto = BackendSettings::imageBase() + kCardPhoto;
        // Only the first upload is refused, with the message the toast must show.
        if (ending == "refused")
            m_backend->answerOnce(kPhoto, false, 400001, "The image could not be saved");
        // The first upload gets an expired-token answer, so the app refreshes and uploads again.
        if (ending == "refresh")
            m_backend->answerOnce(kPhoto, false, 410000, "Access token expired");
        click(editor->view_sub_header->findChild<QPushButton *>("btn_edit_photo"));
        QVERIFY(imagepicker::pickFromGallery("halves.png"));
        LOOK_AT("edit-friendly-card-crop");
        QVERIFY(ending == "cancel" ? imagepicker::cancelCrop() : imagepicker::finishCrop());

        if (ending == "cancel") {
            // Waits for the country list, then a round trip, so the check that no upload went
            // isn't made too early.
            QTRY_COMPARE(editor->str_selected_country_code, QString("IN")); // the editor's country list has come
            QVERIFY(harness::backendRoundTrip());
            QVERIFY(requestsFor(*m_backend, kPhoto).isEmpty());
            QCOMPARE(imageNameOf(editor->img_profile), cardPhoto);
            // After a cancel, no cropped photo is held.
            QVERIFY(!editor->profile_img_data);
            return;
        }
        // A refresh means two upload requests, the refused one and the retry.
        QVERIFY(waitForRequest(kPhoto, editor->view(), ending == "refresh" ? 2 : 1));
        const QList<ReceivedRequest> uploads = requestsFor(*m_backend, kPhoto);
        const MultipartPart *image = uploads.last().part("image");
        QVERIFY(image && image->hasFilename);
        // The 300 × 200 picture is sent as a 200 × 200 JPEG part that has a file name.
        QCOMPARE(QImage::fromData(image->bytes, "JPEG").size(), QSize(200, 200));
        if (ending == "refresh")
            QCOMPARE(uploads.first().part("image")->bytes, image->bytes);
        if (ending == "refused") {
            QTRY_COMPARE(Toast::lastText(), QString("The image could not be saved"));
            QCOMPARE(imageNameOf(editor->img_profile), cardPhoto);
            // The backend still has the seeded photo.
            QCOMPARE(demo().record.value("personal_image").toString(), kCardPhoto);
            return;
        }
        const QString stored = demo().record.value("personal_image").toString();
        QVERIFY(stored.startsWith("uploads/"));
        // The shared store holds the upload's full URL, built from the image base and the stored
        // path.
        QCOMPARE(StoreManager::shared()->global_personal_image, BackendSettings::imageBase() + stored);

        click(editor->view()->findChild<QPushButton *>("backButton"));
        auto *card = waitForTop<FriendlyCardVC>();
        QVERIFY(card);
        QVERIFY(waitForAnswer(*m_backend, kOwnEndpoint, card->view(), 2));
        QCOMPARE(imageNameOf(card->img_icon), BackendSettings::imageBase() + stored);
        // The picture the card shows is the one uploaded: red on the left, blue on the right.
        QTRY_VERIFY(!card->img_icon->isActivityIndicatorShown());
        const QImage shown = card->img_icon->image().toImage();
        // Sampled at a quarter and at three quarters across the middle row: red, then blue, means
        // the card shows this upload with both halves in it.
        QVERIFY(qRed(shown.pixel(shown.width() / 4, shown.height() / 2)) > 200);
        QVERIFY(qBlue(shown.pixel(3 * shown.width() / 4, shown.height() / 2)) > 200);
    }

    // The status pop-up: text alone keeps the status image; a picked image goes once; removal.
    void statusPopup()
    {
        demo().personalCard.insert("friendly_status", "Out cycling");
        demo().personalCard.insert("friendly_card", kCardPhoto);
        EditPersonalCardVC *editor = openEditor();
        QVERIFY(editor);
        QCOMPARE(editor->txt_status->toPlainText(), QString("Out cycling"));
        QCOMPARE(imageNameOf(editor->img_status), BackendSettings::imageBase() + kCardPhoto);
        QVERIFY(!editor->data_pop_image); // the card's own picture is never held for sending

        click(editor->view_sub_header->findChild<QPushButton *>("btn_change_status"));
        QVERIFY(!editor->view_pop_status->isHidden());
        QCOMPARE(editor->txt_pop_status->toPlainText(), QString("Out cycling"));
        LOOK_AT("edit-friendly-card-status");

        // Text only: no image part, and the backend keeps its status image.
        editor->txt_pop_status->setPlainText("Back home");
        click(editor->btn_pop_submit);
        QVERIFY(waitForRequest(kStatus, editor->view()));
        ReceivedRequest request = requestsFor(*m_backend, kStatus).last();
        QCOMPARE(request.field("friendly_status"), QString("Back home"));
        // With only the text changed, remove_image is "0" and no image part is sent.
        QCOMPARE(request.field("remove_image"), QString("0"));
        QVERIFY(!request.part("image"));
        QCOMPARE(demo().personalCard.value("friendly_card").toString(), kCardPhoto);
        QTRY_VERIFY(editor->view_pop_status->isHidden());
        QCOMPARE(editor->txt_status->toPlainText(), QString("Back home"));

        // A picked image goes with the next send, and only with that one.
        click(editor->view_sub_header->findChild<QPushButton *>("btn_change_status"));
        // Opens the picker for the status image.
        click(editor->btn_pop_image);
        QVERIFY(imagepicker::pickFromGallery("halves.png"));
        QVERIFY(imagepicker::finishCrop());
        // The cropped picture is held until the next send.
        QVERIFY(editor->data_pop_image);
        click(editor->btn_pop_submit);
        QVERIFY(waitForRequest(kStatus, editor->view(), 2));
        QTRY_VERIFY(editor->view_pop_status->isHidden());
        QVERIFY(requestsFor(*m_backend, kStatus).last().part("image"));
        const QString statusImage = demo().personalCard.value("friendly_card").toString();
        QVERIFY(statusImage.startsWith("uploads/"));
        QCOMPARE(imageNameOf(editor->img_status), BackendSettings::imageBase() + statusImage);
        click(editor->view_sub_header->findChild<QPushButton *>("btn_change_status"));
        // A send right after, with no new pick, carries no image part and the backend keeps the
        // uploaded image.
        click(editor->btn_pop_submit);
        QVERIFY(waitForRequest(kStatus, editor->view(), 3));
        QTRY_VERIFY(editor->view_pop_status->isHidden());
        QVERIFY(!requestsFor(*m_backend, kStatus).last().part("image"));
        QCOMPARE(demo().personalCard.value("friendly_card").toString(), statusImage);

        // Removal.
        click(editor->view_sub_header->findChild<QPushButton *>("btn_change_status"));
        // Removal sends remove_image "1" and empties the stored status image.
        click(editor->btn_pop_remove);
        QVERIFY(waitForRequest(kStatus, editor->view(), 4));
        QTRY_VERIFY(editor->view_pop_status->isHidden()); // the answer has been handled
        QCOMPARE(requestsFor(*m_backend, kStatus).last().field("remove_image"), QString("1"));
        QCOMPARE(demo().personalCard.value("friendly_card").toString(), QString());
        // Both status image views fall back to dummy_face.png.
        QCOMPARE(imageNameOf(editor->img_status), QString("dummy_face.png"));
        QCOMPARE(imageNameOf(editor->img_pop_status), QString("dummy_face.png"));

        // Now nothing to send: no text and no image.
        click(editor->view_sub_header->findChild<QPushButton *>("btn_change_status"));
        click(editor->btn_pop_clear);
        QCOMPARE(editor->txt_pop_status->toPlainText(), QString());
        click(editor->btn_pop_submit);
        // With no text and no image nothing goes, so the count stays at four.
        QTRY_COMPARE(Toast::lastText(), QString("Please update image or status"));
        QCOMPARE(requestsFor(*m_backend, kStatus).size(), 4);
    }

    // An emptied status ends its editing as "Status", which is sent as a status like any other.
    void anEmptiedStatusBecomesStatus()
    {
        EditPersonalCardVC *editor = openEditor();
        QVERIFY(editor);
        click(editor->view_sub_header->findChild<QPushButton *>("btn_change_status"));
        editor->txt_pop_status->setFocus();
        // QTRY because the focus arrives through the event loop.
        QTRY_VERIFY(editor->txt_pop_status->hasFocus());
        editor->txt_pop_status->setPlainText(QString());
        editor->txt_pop_status->clearFocus();
        // Losing the focus with an empty text puts "Status" in, and the clear button is hidden.
        QCOMPARE(editor->txt_pop_status->toPlainText(), QString("Status"));
        QVERIFY(editor->btn_pop_clear->isHidden());
        click(editor->btn_pop_submit);
        QVERIFY(waitForRequest(kStatus, editor->view()));
        // "Status" goes out as the status text, with no image part.
        QCOMPARE(requestsFor(*m_backend, kStatus).last().field("friendly_status"), QString("Status"));
        QVERIFY(!requestsFor(*m_backend, kStatus).last().part("image"));
    }
};

QTEST_MAIN(EditPersonalCardTest)
#include "tst_editpersonalcard.moc"
