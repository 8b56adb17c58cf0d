// The business card editor against the local backend: editing and saving with experience rows,
// the save checks in their order, the phone check before a country is picked, the photo and card
// image through the picker and the square crop, and what a cancelled crop or a refused upload
// leaves on screen.
#include "CardTestKit.h"
#include "cards/BusinessCardCell.h"
#include "cards/BusinessCardVC.h"
#include "cards/EditBusinessCardVC.h"
#include "cards/EditCompanyCell.h"
#include "core/net/BackendSettings.h"
#include "core/ui/NamedImage.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Toast.h"
#include "support/ImagePickerDriver.h"
#include "support/TextFit.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

using namespace cardkit;
using platform::IndexPath;

namespace {

// Types into the field as a person would and ends its editing with Return.
void typeInto(QLineEdit *field, const QString &text)
{
    // Selects the old text first so typing replaces it; with an empty text, a single Backspace
    // deletes the selection.
    field->setFocus();
    field->selectAll();
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        QTest::keyClicks(field, text);
    // Return ends the field's editing. For the mobile field, the editor then moves the focus on to
    // the next field, as phoneCheckWithTheLoadedDialCode expects.
    QTest::keyClick(field, Qt::Key_Return);
}

// Null when the row has no cell, which is the case for a row out of sight, since the list builds
// only rows in sight.
EditCompanyCell *row(EditBusinessCardVC *editor, int index)
{
    return qobject_cast<EditCompanyCell *>(editor->tbl_list->cellForRowAtIndexPath(IndexPath::forRow(index)));
}

// One "company|years" text per row, in order; it needs every row built, so it suits only short
// lists.
QStringList rowTexts(EditBusinessCardVC *editor)
{
    QStringList texts;
    for (int i = 0; i < editor->tbl_list->numberOfRowsInSection(0); ++i)
        texts << row(editor, i)->txt_name->text() + "|" + row(editor, i)->txt_experience->text();
    return texts;
}

// The "data" field of the last save, parsed as JSON; it is an empty object when no save was sent.
QJsonObject sentProfile(const LocalBackend &backend)
{
    const QList<ReceivedRequest> saves = backend.requestsTo("updateBusinessProfile");
    return saves.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(saves.last().field("data").toUtf8()).object();
}

// Counts what the backend journal holds for the endpoint since the last clearJournal in init.
int requestCount(const LocalBackend &backend, const QString &endpoint)
{
    return int(backend.requestsTo(endpoint).size());
}

} // namespace

// Drives the business card editor against the local backend; init puts the demo account back to
// its seeded card and record before every launch.
class EditBusinessCardTest : public QObject
{
    Q_OBJECT

private:
    // Started once in initTestCase and shared by every test.
    std::unique_ptr<LocalBackend> m_backend;
    // Copies of the account as first seeded; init restores them, so no test sees another test's
    // edits.
    QJsonObject m_seededCard;
    QJsonObject m_seededRecord;
    // Set as the picker's library folder and holding card.png; the folder lives as long as the
    // test object.
    QTemporaryDir m_pictures;

    // The demo account inside the backend's state; edits made through it before openEditor are
    // what the editor then loads.
    Account &demo() { return *m_backend->state().accountById("101"); }

    // The own card, then its editor, as a person opens them.
    EditBusinessCardVC *openEditor()
    {
        // Returns null when the profile answer never arrives, so the caller's QVERIFY fails
        // instead of the test crashing.
        auto *card = pushCard<BusinessCardVC>(QStringLiteral("BusinessCardVC"));
        if (!waitForAnswer(*m_backend, "getBusinessProfile", card->view()))
            return nullptr;
        QTest::mouseClick(card->btn_edit, Qt::LeftButton);
        // Null when the Edit tap put anything other than the editor on top.
        auto *editor = qobject_cast<EditBusinessCardVC *>(topScreen());
        if (editor)
            harness::runQueuedWork(); // the first layout
        return editor;
    }

private slots:
    void initTestCase()
    {
        m_backend = backendfixture::startBackend();
        m_seededCard = demo().businessCard;
        m_seededRecord = demo().record;
        QVERIFY(m_pictures.isValid());
        // A 400 × 300 picture, not square, so the crop has something to cut; the card image check
        // expects 300 × 300.
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(qRgb(200, 40, 40));
        QVERIFY(picture.save(m_pictures.filePath("card.png")));
        platform::ImagePickerController::setLibraryFolder(m_pictures.path());
    }

    void init()
    {
        // Stored state is cleared before each launch, so nothing from the previous test carries
        // over into this one.
        harness::clearStoredState();
        demo().businessCard = m_seededCard;
        demo().record = m_seededRecord;
        launchSignedIn(*m_backend, "101");
        // The journal is cleared after the launch, so requests sent while signing in don't count
        // in requestCount.
        m_backend->clearJournal();
        // Toasts from the launch are dropped, so lastText refers to this test's actions.
        platform::Toast::clearRecent();
    }

    void cleanup() { harness::terminate(); }

    // The fields come from the card; a second row is added and filled; Save sends both rows and
    // the card screen shows them once the editor has gone.
    void editAndSaveWithTwoExperienceRows()
    {
        EditBusinessCardVC *editor = openEditor();
        QVERIFY(editor);
        harness::saveScreenshot("edit-business-card-top");
        // The expected values come from the seeded card: the dial code 44 shows as "+44", and
        // there is one experience row of 3 years.
        QCOMPARE(editor->txt_professional_name->text(), QString("Demo User"));
        QCOMPARE(editor->txt_code->text(), QString("+44"));
        QCOMPARE(editor->txt_mobile->text(), QString("7400900101"));
        QCOMPARE(rowTexts(editor), QStringList{"Quorvantel Demo Ltd|3"});
        // A card that has an image hides the add button and shows delete; with a single row, the
        // remove-row button stays hidden.
        QVERIFY(editor->btn_add_photo->isHidden());
        QVERIFY(!editor->btn_delete->isHidden());
        QVERIFY(editor->btn_remove_cell->isHidden());

        typeInto(editor->txt_job_title, "Head of Product");
        typeInto(editor->txt_location, "Camden, London");
        QTest::mouseClick(editor->view()->findChild<QPushButton *>("btn_add_cell"), Qt::LeftButton);
        // With two rows the list is expected to be 320 tall.
        QCOMPARE(editor->tbl_list->height(), 320);
        // Changed after the add: the sent designation must be this later text, while the added row
        // keeps the title it was given when it was added.
        typeInto(editor->txt_job_title, "Changed after adding");
        typeInto(row(editor, 1)->txt_name, "Northwind");
        typeInto(row(editor, 1)->txt_experience, "4");
        QCOMPARE(rowTexts(editor), QStringList({"Quorvantel Demo Ltd|3", "Northwind|4"}));
        // Scrolls to the end so the screenshot shows the rows and the fit check sees the bottom of
        // the form.
        editor->scrolling->verticalScrollBar()->setValue(editor->scrolling->verticalScrollBar()->maximum());
        harness::saveScreenshot("edit-business-card-rows");
        // On failure, prints every text that doesn't fit, one per line.
        QVERIFY2(harness::textThatDoesNotFit(editor->view()).isEmpty(),
                 qPrintable(harness::textThatDoesNotFit(editor->view()).join('\n')));

        QTest::mouseClick(editor->view()->findChild<QPushButton *>("btn_submit"), Qt::LeftButton);
        QTRY_COMPARE(platform::Toast::lastText(), QString("Business profile updated successfully"));
        const QJsonObject sent = sentProfile(*m_backend);
        QCOMPARE(sent.value("designation").toString(), QString("Changed after adding"));
        QCOMPARE(sent.value("business_location").toString(), QString("Camden, London"));
        // The dial code goes out without its "+".
        QCOMPARE(sent.value("business_dial_code").toString(), QString("44"));
        // The first row keeps its own designation; the new row carries "Head of Product", the job
        // title as it stood when the row was added.
        QCOMPARE(sent.value("experience").toArray(),
                 (QJsonArray{QJsonObject{{"company_name", "Quorvantel Demo Ltd"}, {"designation", "Product Manager"}, {"duration", "3"}},
                             QJsonObject{{"company_name", "Northwind"}, {"designation", "Head of Product"}, {"duration", "4"}}}));

        auto *card = qobject_cast<BusinessCardVC *>(topScreen());
        QVERIFY(card);
        // After the editor pops, the card loads again; the second profile answer is the one that
        // carries the saved rows.
        QVERIFY(waitForAnswer(*m_backend, "getBusinessProfile", card->view(), 2));
        QCOMPARE(card->tbl_list->numberOfRowsInSection(0), 2);
        const auto cardRow = [card](int i) {
            return qobject_cast<BusinessCardCell *>(card->tbl_list->cellForRowAtIndexPath(IndexPath::forRow(i)));
        };
        QCOMPARE(cardRow(1)->lbl_title->text(), QString("Northwind"));
        // The years show in the same form CardTexts::experienceText gives.
        QCOMPARE(cardRow(1)->lbl_sub_title->text(), QString("4 year(s)"));
        QCOMPARE(card->txt_location->text(), QString("Camden, London"));
    }

    // The checks in their order; a row is what the card had, or "new" (added, then edited as
    // given: "company|years", with "-" for a field left alone).
    void saveChecks_data()
    {
        // Keys that overwrite the seeded card before the editor opens; noExperience empties its
        // rows.
        QTest::addColumn<QJsonObject>("cardChanges");
        QTest::addColumn<QStringList>("newRows");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QJsonArray>("sentExperience");
        const QJsonArray none;
        const QJsonObject noExperience{{"experience", none}};
        QTest::newRow("empty designation") << QJsonObject{{"designation", ""}} << QStringList()
                                           << "Please enter all fields" << none;
        QTest::newRow("empty dial code") << QJsonObject{{"business_dial_code", ""}} << QStringList()
                                         << "Please enter all fields" << none;
        QTest::newRow("empty location") << QJsonObject{{"business_location", ""}} << QStringList()
                                        << "Please enter all fields" << none;
        // An added row left untouched is refused as 0 years, before the company check is reached.
        QTest::newRow("new row untouched") << noExperience << QStringList{"-|-"} << "0 experience is not valid" << none;
        QTest::newRow("years without company") << noExperience << QStringList{"-|5"}
                                               << "Please enter company name and experience" << none;
        QTest::newRow("years edited to 0") << noExperience << QStringList{"Acme|0"} << "0 experience is not valid" << none;
        QTest::newRow("years without digits") << noExperience << QStringList{"Acme|many"} << "0 experience is not valid"
                                              << none;
        // Unlike years typed as 0, years never typed pass the check and go out as "0", with the
        // card's designation.
        QTest::newRow("company, years never edited")
            << noExperience << QStringList{"Acme|-"} << "Business profile updated successfully"
            << QJsonArray{QJsonObject{{"company_name", "Acme"}, {"designation", "Product Manager"}, {"duration", "0"}}};
        // A duration that came as the number 12 goes out as the text "12".
        QTest::newRow("durations that came as numbers")
            << QJsonObject{{"experience", QJsonArray{QJsonObject{{"company_name", "Contoso"}, {"duration", 12}}}}}
            << QStringList() << "Business profile updated successfully"
            << QJsonArray{QJsonObject{{"company_name", "Contoso"}, {"duration", "12"}}};
        QTest::newRow("no experience") << noExperience << QStringList() << "Business profile updated successfully" << none;
    }
    void saveChecks()
    {
        QFETCH(QJsonObject, cardChanges);
        QFETCH(QStringList, newRows);
        QFETCH(QString, toast);
        QFETCH(QJsonArray, sentExperience);
        for (auto it = cardChanges.begin(); it != cardChanges.end(); ++it)
            demo().businessCard.insert(it.key(), it.value());
        EditBusinessCardVC *editor = openEditor();
        QVERIFY(editor);
        // Rows the card brought; the added rows follow them at these indexes.
        const int loaded = editor->array_list.size();
        for (int i = 0; i < newRows.size(); ++i) {
            QTest::mouseClick(editor->view()->findChild<QPushButton *>("btn_add_cell"), Qt::LeftButton);
            const QStringList parts = newRows.at(i).split('|');
            if (parts.at(0) != "-")
                typeInto(row(editor, loaded + i)->txt_name, parts.at(0));
            if (parts.at(1) != "-")
                typeInto(row(editor, loaded + i)->txt_experience, parts.at(1));
        }
        // Clears earlier toasts so lastText is the toast from this save.
        platform::Toast::clearRecent();
        QTest::mouseClick(editor->view()->findChild<QPushButton *>("btn_submit"), Qt::LeftButton);
        QTRY_COMPARE(platform::Toast::lastText(), toast);
        // Only the success toast means a request went; a refused form sends nothing.
        const bool sent = toast == "Business profile updated successfully";
        QCOMPARE(requestCount(*m_backend, "updateBusinessProfile"), sent ? 1 : 0);
        if (sent)
            QCOMPARE(sentProfile(*m_backend).value("experience").toArray(), sentExperience);
        else
            QCOMPARE(topScreen(), editor); // the fields keep their texts for another try
    }

    // The card came with the dial code 44 and no country is picked here: the check reads the
    // number with the region of that dial code, so a valid number stays.
    void phoneCheckWithTheLoadedDialCode()
    {
        EditBusinessCardVC *editor = openEditor();
        QVERIFY(editor);
        // No country picked, so the region comes from the loaded dial code 44.
        QCOMPARE(editor->str_country_code, QString());
        QCOMPARE(editor->phoneRegion(), QString("GB"));

        // The focus passing through the field keeps the demo number, and goes where the user put it.
        editor->txt_mobile->setFocus();
        editor->txt_email->setFocus();
        QCOMPARE(editor->txt_mobile->text(), QString("7400900101"));
        QCOMPARE(QApplication::focusWidget(), editor->txt_email);

        // A valid UK number with a space is kept exactly as typed.
        typeInto(editor->txt_mobile, "7400 654321");
        QCOMPARE(editor->txt_mobile->text(), QString("7400 654321"));
        QCOMPARE(QApplication::focusWidget(), editor->txt_location); // on along the chain
        // Runs queued work so that a late toast from the check would already show before the empty
        // check below.
        harness::runQueuedWork();
        QVERIFY(platform::Toast::recentTexts().isEmpty());

        // An invalid number is cleared from the field, and the toast follows later, hence QTRY.
        typeInto(editor->txt_mobile, "12345");
        QCOMPARE(editor->txt_mobile->text(), QString());
        QTRY_VERIFY(!platform::Toast::recentTexts().isEmpty());
        // The first toast at all: the valid number before it showed none.
        QCOMPARE(platform::Toast::recentTexts().first(), QString("Invalid mobile number"));

        // Another dial code, another region; a code no region has reads nothing as valid.
        editor->str_dial_code = "1";
        QCOMPARE(editor->phoneRegion(), QString("US"));
        typeInto(editor->txt_mobile, "201 234 5678");
        QCOMPARE(editor->txt_mobile->text(), QString("201 234 5678"));
        // A picked country takes precedence over the dial code: with "IN" picked and dial code
        // "1", the region is "IN".
        editor->str_country_code = "IN";
        QCOMPARE(editor->phoneRegion(), QString("IN"));
    }

    // A card of 20,000 entries: the editor builds the rows in sight only, a row far down is edited
    // once scrolled to, and Save sends back every row, the edited one changed.
    void thousandsOfRowsAreBuiltInSightAndAllSaved()
    {
        constexpr int kEntries = 20000;
        // The card now holds 20,000 experience entries, named C0 to C19999.
        demo().businessCard.insert("experience", manyEntries(kEntries, [](int i) {
            return QJsonObject{{"company_name", QString("C%1").arg(i)}, {"designation", "D"}, {"duration", "2"}};
        }));
        // Raises the backend's body limit for saves so the 20,000-entry request isn't refused for
        // its size.
        m_backend->setBodyLimit("updateBusinessProfile", 16 * 1024 * 1024);
        EditBusinessCardVC *editor = openEditor();
        QVERIFY(editor);
        QCOMPARE(editor->tbl_list->numberOfRowsInSection(0), kEntries);
        // Fewer than 1000 widgets for 20,000 rows shows that only the rows in sight get cells.
        QVERIFY2(widgetCount(editor) < 1000, qPrintable(QString::number(widgetCount(editor))));

        // ScrollPosition::None scrolls only as far as needed to bring the row into sight.
        editor->tbl_list->scrollToRowAtIndexPath(IndexPath::forRow(kEntries - 2), platform::TableView::ScrollPosition::None);
        QVERIFY(row(editor, kEntries - 2));
        typeInto(row(editor, kEntries - 2)->txt_name, "Far Down Ltd");
        // Row 0 is now out of sight and has no cell.
        QVERIFY(!row(editor, 0));
        QVERIFY2(widgetCount(editor) < 1000, qPrintable(QString::number(widgetCount(editor))));

        // What the editor sends is checked (the local backend keeps fewer entries than that).
        QTest::mouseClick(editor->view()->findChild<QPushButton *>("btn_submit"), Qt::LeftButton);
        // Waits on the request count rather than a toast, since only the sent body is checked.
        QTRY_COMPARE(requestCount(*m_backend, "updateBusinessProfile"), 1);
        const QJsonArray sent = sentProfile(*m_backend).value("experience").toArray();
        QCOMPARE(sent.size(), kEntries);
        QCOMPARE(sent.at(0).toObject().value("company_name").toString(), QString("C0"));
        QCOMPARE(sent.at(kEntries - 2).toObject().value("company_name").toString(), QString("Far Down Ltd"));
        // The last entry is unchanged, so the edit reached only its own row.
        QCOMPARE(sent.at(kEntries - 1).toObject().value("company_name").toString(), QString("C19999"));
    }

    // Add a card image through the picker and the crop, then delete it.
    void cardImageAddAndDelete()
    {
        // An empty card image makes the editor show the placeholder and the add button.
        demo().businessCard.insert("business_card", "");
        EditBusinessCardVC *editor = openEditor();
        QVERIFY(editor);
        QCOMPARE(imageNameOf(editor->img_id_card), EditBusinessCardVC::kCardPlaceholder);
        QVERIFY(!editor->btn_add_photo->isHidden());
        QVERIFY(editor->btn_delete->isHidden());

        QTest::mouseClick(editor->btn_add_photo, Qt::LeftButton);
        // The add button marks the card image as the picker's target with action_id 1.
        QCOMPARE(editor->action_id, 1);
        QVERIFY(imagepicker::pickFromGallery("card.png"));
        // Finishing the crop starts the upload at once.
        QVERIFY(imagepicker::finishCrop());
        QTRY_COMPARE(platform::Toast::lastText(), QString("Business card updated successfully"));
        QCOMPARE(requestCount(*m_backend, "updateBusinessCard"), 1);
        const QString stored = demo().businessCard.value("business_card").toString();
        // The backend stores the upload under uploads/ as a .jpg.
        QVERIFY2(stored.startsWith("uploads/") && stored.endsWith(".jpg"), qPrintable(stored));
        // The 400 × 300 picture is cut square at 300 × 300, its shorter side.
        QCOMPARE(editor->img_id_card->image().size(), QSize(300, 300));
        QVERIFY(editor->btn_add_photo->isHidden());
        QVERIFY(!editor->btn_delete->isHidden());
        // A successful upload also sets the shared store's global_update_value.
        QVERIFY(StoreManager::shared()->global_update_value);
        editor->scrolling->verticalScrollBar()->setValue(editor->scrolling->verticalScrollBar()->maximum());
        harness::saveScreenshot("edit-business-card-image");

        // Delete keeps the editor on top, empties both the stored value and the view, and swaps
        // the buttons back.
        QTest::mouseClick(editor->btn_delete, Qt::LeftButton);
        QTRY_COMPARE(platform::Toast::lastText(), QString("Business card deleted successfully"));
        QCOMPARE(demo().businessCard.value("business_card").toString(), QString());
        QVERIFY(editor->img_id_card->image().isNull());
        QCOMPARE(imageNameOf(editor->img_id_card), QString());
        QVERIFY(!editor->btn_add_photo->isHidden());
        QVERIFY(editor->btn_delete->isHidden());
        QCOMPARE(topScreen(), editor);
    }

    // A cancelled crop and a refused upload show the picture the backend still has, and the card
    // buttons that go with it; a cancel sends nothing.
    void cancelledCropOrRefusedUploadKeepsTheSavedPicture_data()
    {
        // 1 selects the card image view and endpoint; 0 selects the photo's.
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("refused");
        QTest::newRow("card image, crop cancelled") << 1 << false;
        QTest::newRow("card image, upload refused") << 1 << true;
        QTest::newRow("photo, crop cancelled") << 0 << false;
        QTest::newRow("photo, upload refused") << 0 << true;
    }
    void cancelledCropOrRefusedUploadKeepsTheSavedPicture()
    {
        QFETCH(int, target);
        QFETCH(bool, refused);
        EditBusinessCardVC *editor = openEditor();
        QVERIFY(editor);
        platform::ImageView *view = target == 1 ? editor->img_id_card : editor->img_profile;
        // The seeded card's image paths, shown with the image base in front.
        const QString saved = BackendSettings::imageBase()
            + (target == 1 ? "business/demo-card.jpg" : "business/demo-business.jpg");
        QCOMPARE(imageNameOf(view), saved);
        const QString endpoint = target == 1 ? "updateBusinessCard" : "updateBusinessImage";
        if (refused)
            m_backend->answerOnce(endpoint, false, 400001, "The image could not be saved");

        if (target == 1)
            QTest::mouseClick(editor->img_id_card, Qt::LeftButton);
        else
            QTest::mouseClick(editor->img_profile, Qt::LeftButton);
        QVERIFY(imagepicker::pickFromGallery("card.png"));
        // A refusal needs a finished crop so that a request is sent; a cancel sends nothing.
        QVERIFY(refused ? imagepicker::finishCrop() : imagepicker::cancelCrop());
        if (refused)
            QTRY_COMPARE(platform::Toast::lastText(), QString("The image could not be saved"));
        QCOMPARE(requestCount(*m_backend, endpoint), refused ? 1 : 0);
        QCOMPARE(imageNameOf(view), saved);
        // After either ending, no cropped data is held for the picture.
        QVERIFY((target == 1 ? editor->id_card_data : editor->profile_img_data).isNull());
        QVERIFY(editor->btn_add_photo->isHidden());
        QVERIFY(!editor->btn_delete->isHidden());
        // The progress overlay is gone, so the screen is usable again.
        QVERIFY(!platform::ProgressHUD::isShown(editor->view()));
    }

    // After the token refresh the profile goes again with the identical JSON text.
    void expiredTokenSendsTheSameProfileAgain()
    {
        EditBusinessCardVC *editor = openEditor();
        QVERIFY(editor);
        typeInto(editor->txt_location, "Soho, London");
        // Expires the token the app holds, so the first save fails and a refresh follows.
        m_backend->expireAccessToken(StoreManager::shared()->global_auth_key);
        QTest::mouseClick(editor->view()->findChild<QPushButton *>("btn_submit"), Qt::LeftButton);
        QTRY_COMPARE(platform::Toast::lastText(), QString("Business profile updated successfully"));
        QStringList bodies;
        for (const ReceivedRequest &request : m_backend->requestsTo("updateBusinessProfile"))
            bodies << request.field("data");
        // Two requests: the one refused for its token and the one sent after the refresh, with
        // identical "data" text.
        QCOMPARE(bodies.size(), 2);
        QCOMPARE(bodies.at(1), bodies.at(0));
        // The second save went through and changed the stored card.
        QCOMPARE(demo().businessCard.value("business_location").toString(), QString("Soho, London"));
    }
};

QTEST_MAIN(EditBusinessCardTest)
#include "tst_editbusinesscard.moc"
