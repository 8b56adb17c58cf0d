// The whole application as a person walks it, against the local backend program started as the
// run command starts it (a fresh data folder, the demo data and its demo connections).
//
// A newcomer registers (the one-time password read off the backend's terminal, as a person reads
// the SMS), signs in, edits both cards, goes discoverable, answers the card a person near shares on
// sight on the overlay and shares each own card with a person near. Then the demo account the run
// command names signs in: it answers the same person's card in the request list, works through My
// Connections and Shared Connections, shares its card with the two people near it who know it not
// yet, reads the information screens, changes its password, signs in again with the new one and
// finally resets a forgotten password by SMS.
//
// Every screen and alert on the road is saved as a numbered PNG under the build folder's
// test-output. The steps run in order on one run of the application; a step after a broken one
// is skipped.
#include "RoadKit.h"

#include "account/ChangePwdVC.h"
#include "account/ForgotVC.h"
#include "account/LoginVC.h"
#include "account/OTPVerifyVC.h"
#include "account/RegisterVC.h"
#include "account/UpdatePasswordVC.h"
#include "cards/BusinessCardCell.h"
#include "cards/BusinessCardVC.h"
#include "cards/CardScreen.h"
#include "cards/EditBusinessCardVC.h"
#include "cards/EditCompanyCell.h"
#include "cards/EditPersonalCardVC.h"
#include "cards/EditPersonalCell.h"
#include "cards/FriendlyCardVC.h"
#include "cards/GenderListCell.h"
#include "cards/MyLikeGenderCell.h"
#include "cards/QmImageZoom.h"
#include "cards/ViewBusinessCardVC.h"
#include "core/ui/DayWeekMonthCell.h"
#include "connections/ClearLinkVC.h"
#include "connections/HomeContactsCell.h"
#include "connections/ReceiveReuestCell.h"
#include "connections/RequestsListCell.h"
#include "connections/RequestsListVC.h"
#include "connections/RequestsReceiveVC.h"
#include "connections/SharedConnectsVC.h"
#include "core/store/StoreManager.h"
#include "core/ui/NamedImage.h"
#include "home/AboutUsVC.h"
#include "home/ContactUsVC.h"
#include "home/FAQVc.h"
#include "home/NewHomeCell.h"
#include "home/helpCell.h"
#include "platform/services/ContactStore.h"
#include "platform/services/ContactsAccess.h"
#include "platform/storage/SecureStore.h"
#include "platform/storage/UserDefaults.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SafeHTMLView.h"
#include "platform/ui/Switch.h"
#include "platform/ui/Toast.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextEdit>
#include <QThreadPool>

using namespace platform;
using namespace road;

namespace {

const QString kIndia = QStringLiteral("India");
const QString kIndiaDialCode = QStringLiteral("91");

// The newcomer who registers on the road.
const QString kNewName = QStringLiteral("Rhea Quill");
const QString kNewMobile = QStringLiteral("9812345678");
const QString kNewPassword = QStringLiteral("Quill@2026");

// The demo account the run command prints, and the passwords it gets on the road.
const QString kDemoMobile = QStringLiteral("9876543210");
const QString kDemoPassword = QStringLiteral("Demo@1234");
const QString kChangedPassword = QStringLiteral("Demo@5678");
const QString kResetPassword = QStringLiteral("Fresh@9012");

// The pictures in the newcomer's photo library, with a colour each that shows which one is on show.
const QColor kPhotoFace(240, 140, 40);    // the middle of the photo
const QColor kStatusSun(250, 210, 40);    // the middle of the status picture
const QColor kCardInk(20, 40, 90);        // the first card's ground
const QColor kNewCardPaper(245, 235, 210); // the second card's ground

// A face on a teal ground, in the middle of a picture wider than tall: the square crop keeps it.
QImage photoPicture()
{
    QImage image(480, 360, QImage::Format_RGB32);
    image.fill(QColor(0, 128, 128));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kPhotoFace);
    painter.drawEllipse(QPoint(240, 180), 110, 130);
    return image;
}

// A sun between sky and sea.
QImage statusPicture()
{
    QImage image(400, 400, QImage::Format_RGB32);
    image.fill(QColor(90, 160, 230));
    QPainter painter(&image);
    painter.fillRect(0, 260, 400, 140, QColor(20, 70, 140));
    painter.setPen(Qt::NoPen);
    painter.setBrush(kStatusSun);
    painter.drawEllipse(QPoint(200, 200), 70, 70);
    return image;
}

// A photographed business card: the name and the company on a plain ground.
QImage cardPicture(const QColor &paper, const QColor &ink, const QString &company)
{
    QImage image(640, 400, QImage::Format_RGB32);
    image.fill(paper);
    QPainter painter(&image);
    painter.setPen(ink);
    QFont font = painter.font();
    font.setPixelSize(34);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 130, 640, 60), Qt::AlignCenter, kNewName);
    font.setPixelSize(24);
    font.setBold(false);
    painter.setFont(font);
    painter.drawText(QRect(0, 200, 640, 50), Qt::AlignCenter, company);
    return image;
}

// Near enough to the colour, as a picture scaled and saved as JPEG keeps it.
bool looksLike(const QColor &seen, const QColor &expected)
{
    return qAbs(seen.red() - expected.red()) < 40 && qAbs(seen.green() - expected.green()) < 40
        && qAbs(seen.blue() - expected.blue()) < 40;
}

QColor middleOf(platform::ImageView *view)
{
    const QImage image = view->image().toImage();
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

QColor cornerOf(platform::ImageView *view)
{
    const QImage image = view->image().toImage();
    return image.isNull() ? QColor() : image.pixelColor(5, 5);
}

// The full names of the contacts saved to the address book folder.
QStringList savedContacts()
{
    QThreadPool::globalInstance()->waitForDone();
    QStringList names;
    const QDir folder(ContactStore::addressBookFolder());
    for (const QString &name : folder.entryList({QStringLiteral("*.vcf")}, QDir::Files)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QString &line : QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n")))
            if (line.startsWith(QLatin1String("FN:")))
                names << line.mid(3);
    }
    return names;
}

// The names on the home screen's rows, in order.
QStringList namesNear(HomeVC *home)
{
    QStringList names;
    for (const QJsonObject &person : home->array_total_list)
        names << person.value(QStringLiteral("full_name")).toString();
    return names;
}

NewHomeCell *homeRowOf(HomeVC *home, const QString &name)
{
    const int row = int(namesNear(home).indexOf(name));
    return row < 0 ? nullptr : static_cast<NewHomeCell *>(home->tbl_list->cellForRowAtIndexPath(IndexPath::forRow(row)));
}

HomeContactsCell *connectionRow(ConnectionListVC *list, int row)
{
    return qobject_cast<HomeContactsCell *>(list->tbl_list->cellForRowAtIndexPath(IndexPath::forRow(row)));
}

// The titles of a connection list's rows, top first.
QStringList connectionNames(ConnectionListVC *list)
{
    QStringList names;
    for (int row = 0; row < list->rowCount(); ++row)
        names << (connectionRow(list, row) ? connectionRow(list, row)->lbl_title->text() : QString());
    return names;
}

int connectionRowOf(ConnectionListVC *list, const QString &name)
{
    return int(connectionNames(list).indexOf(name));
}

EditPersonalCell *hobbyRow(EditPersonalCardVC *editor, int row)
{
    return qobject_cast<EditPersonalCell *>(editor->tbl_list->cellForRowAtIndexPath(IndexPath::forRow(row)));
}

QPushButton *genderPill(EditPersonalCardVC *editor, const QString &title)
{
    for (int item = 0; item < editor->collection_genders->numberOfItemsInSection(0); ++item) {
        auto *cell = qobject_cast<GenderListCell *>(editor->collection_genders->cellForItemAtIndexPath(IndexPath::forItem(item)));
        if (cell && cell->btn_gender->text() == title)
            return cell->btn_gender;
    }
    return nullptr;
}

// The hobbies on the friendly card's rows, top first.
QStringList hobbiesShown(FriendlyCardVC *card)
{
    QStringList hobbies;
    for (int row = 0; row < card->hobby_tbl_list->numberOfRowsInSection(0); ++row)
        if (auto *cell = qobject_cast<DayWeekMonthCell *>(card->hobby_tbl_list->cellForRowAtIndexPath(IndexPath::forRow(row))))
            hobbies << cell->lbl_title->text();
    return hobbies;
}

// The pills of the card's "I like" row.
QStringList gendersShown(FriendlyCardVC *card)
{
    QStringList titles;
    auto *row = qobject_cast<MyLikeGenderCell *>(card->more_tbl_list->cellForRowAtIndexPath(IndexPath::forRow(0)));
    if (!row)
        return titles;
    for (int item = 0; item < row->collectionCell->numberOfItemsInSection(0); ++item)
        if (auto *cell = qobject_cast<GenderListCell *>(row->collectionCell->cellForItemAtIndexPath(IndexPath::forItem(item))))
            titles << cell->btn_gender->text();
    return titles;
}

// The experience rows on the business card, as "company|years".
QStringList experienceShown(BusinessCardVC *card)
{
    QStringList rows;
    for (int row = 0; row < card->tbl_list->numberOfRowsInSection(0); ++row)
        if (auto *cell = qobject_cast<BusinessCardCell *>(card->tbl_list->cellForRowAtIndexPath(IndexPath::forRow(row))))
            rows << cell->lbl_title->text() + "|" + cell->lbl_sub_title->text();
    return rows;
}

// Scrolls the screen's page so the view shows, as a person scrolls down to it.
void scrollTo(ViewController *screen, QWidget *view)
{
    for (QScrollArea *page : screen->view()->findChildren<QScrollArea *>())
        if (page->widget() && page->widget()->isAncestorOf(view))
            page->ensureWidgetVisible(view, 0, 10);
}

} // namespace

class EndToEndTest : public QObject
{
    Q_OBJECT
    RunCommandBackend m_backend;
    QTemporaryDir m_book;
    QTemporaryDir m_pictures; // the newcomer's photo library
    AppDelegate *m_app = nullptr;
    bool m_roadBroken = false;

    RequestsReceiveVC *overlay() const { return qobject_cast<RequestsReceiveVC *>(m_app->req_pop_vc); }
    bool overlayShown() const { return overlay() && viewWithTag(m_app->window(), 99999) == overlay()->view(); }
    ReceiveReuestCell *overlayRow(int row) const
    {
        return qobject_cast<ReceiveReuestCell *>(overlay()->tbl_list->cellForRowAtIndexPath(IndexPath::forRow(row)));
    }

    // Fills the sign-in screen with a phone number of India and a password, and signs in.
    void signIn(LoginVC *login, const QString &mobile, const QString &password, const char *step)
    {
        chooseCountry(login, kIndia);
        QCOMPARE(login->txt_code->text(), QString("+91"));
        typeInto(login->txt_username, mobile);
        typeInto(login->txt_password, password);
        LOOK_AT(step);
        QTest::mouseClick(child(login, "btn_login"), Qt::LeftButton);
        QTRY_VERIFY2_WITH_TIMEOUT(home() && topScreen() == home(), qPrintable(Toast::recentTexts().join(" | ")), 10000);
        m_app->setLiveChannelTimingForTesting(0.1, 0.3);
    }

    // The code of the SMS sent since `smsBefore`, typed into the entry's four fields and sent.
    void enterTheCodeFromTheSms(const QString &mobile, int smsBefore, const char *step)
    {
        auto *entry = waitForTop<OTPVerifyVC>();
        QVERIFY(entry);
        const QString code = m_backend.oneTimePasswordSentTo(kIndiaDialCode, mobile, smsBefore);
        QCOMPARE(code.size(), 4);
        typeCode(entry->txt_1, code);
        QCOMPARE(entry->txt_1->text() + entry->txt_2->text() + entry->txt_3->text() + entry->txt_4->text(), code);
        LOOK_AT(step);
        QTest::mouseClick(child(entry, "btn_submit"), Qt::LeftButton);
    }

    void switchOn()
    {
        HomeVC *screen = home();
        QVERIFY(!screen->switch_controll->isOn());
        QTest::mouseClick(screen->switch_controll, Qt::LeftButton);
        QTRY_VERIFY(m_app->isSocketConnected);
        // Maya, Tomás, Priya, Jonas, Kofi and Inês stand within a kilometre of the replayed position.
        QTRY_COMPARE_WITH_TIMEOUT(namesNear(screen).size(), 6, 10000);
        QStringList names = namesNear(screen);
        names.sort();
        QCOMPARE(names, QStringList({QString::fromUtf8("Inês Duarte"), "Jonas Berg", "Kofi Mensah", "Maya Okafor",
                                     "Priya Natarajan", QString::fromUtf8("Tomás Rivera")}));
        QVERIFY(shown(screen->tbl_list));
    }

    // Priya shares her friendly card as soon as she sees someone: the overlay shows it.
    void priyasCardArrivesOnTheOverlay(const char *step)
    {
        QTRY_VERIFY_WITH_TIMEOUT(overlayShown(), 5000);
        QTRY_VERIFY(overlayRow(0) && overlayRow(0)->isVisible());
        QCOMPARE(overlay()->array_list.size(), 1);
        QCOMPARE(overlayRow(0)->lbl_title->text(), QString("Priya Natarajan"));
        LOOK_AT(step);
    }

    // Ticks one person near, shares the chosen card and closes the confirmation.
    void shareCardWith(const QString &name, bool business, const char *chooserStep, const char *sharedStep)
    {
        HomeVC *screen = home();
        NewHomeCell *row = homeRowOf(screen, name);
        QVERIFY2(row, qPrintable(name));
        QTest::mouseClick(row->btn_add, Qt::LeftButton);
        QTRY_VERIFY(shown(screen->btn_share_now));
        QTest::mouseClick(screen->btn_share_now, Qt::LeftButton);
        // The newcomer's default is both cards: the chooser asks which one goes out.
        QVERIFY(shown(screen->view_share_popup_1));
        QCOMPARE(screen->lbl_popup_share_message_1->text(), QString("Share With ( 1 members )"));
        QTest::mouseClick(business ? screen->btn_business : screen->btn_friendly, Qt::LeftButton);
        LOOK_AT(chooserStep);
        QTest::mouseClick(screen->btn_share, Qt::LeftButton);
        QTRY_VERIFY(shown(screen->view_share_popup_2));
        QTRY_COMPARE_WITH_TIMEOUT(screen->lbl_popup_share_message_2->text(),
                                  QString("Card shared successfully with 1 members"), 5000);
        LOOK_AT(sharedStep);
        QTest::mouseClick(screen->view()->findChild<QPushButton *>("btn_ok_popup"), Qt::LeftButton);
        QTRY_VERIFY(!shown(screen->view_share_popup_2));
    }

    // From the home screen's menu to the own card, and from there to its editor.
    void openOwnCardEditor(const QString &menuTitle, const QString &editorScene, const char *cardStep,
                           const char *editorStep, CardScreen **card)
    {
        openFromMenu(menuTitle);
        *card = waitForTop<CardScreen>();
        QVERIFY(*card);
        // Edit waits for the own card's fetch.
        QTRY_VERIFY((*card)->btn_edit->isEnabled());
        LOOK_AT(cardStep);
        QTest::mouseClick((*card)->btn_edit, Qt::LeftButton);
        QTRY_COMPARE(topScene(), editorScene);
        LOOK_AT(editorStep);
    }

    void logOutFromTheMenu(const char *step)
    {
        openFromMenu("Logout");
        auto *login = waitForTop<LoginVC>();
        QVERIFY(login);
        QVERIFY(!UserDefaults::standard().hasObjectForKey("userDetails"));
        QTRY_VERIFY(!m_app->isSocketConnected);
        QTRY_VERIFY(!viewWithTag(m_app->window(), 5676));
        QVERIFY(login->txt_username->text().isEmpty());
        LOOK_AT(step);
    }

private slots:
    void initTestCase()
    {
        harness::initTestEnvironment();
        QVERIFY2(SecureStore::shared().load({QStringLiteral("auth_key"), QStringLiteral("refresh_token")}, 5000),
                 "no Secret Service answered: run the tests through scripts/test.sh");
        m_backend.start();
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(m_book.isValid());
        qputenv("QUORVANTEL_ADDRESS_BOOK", m_book.filePath("book").toUtf8());
        // The position the run command replays, which the simulated people stand around.
        qputenv("QUORVANTEL_LOCATION_SOURCE", ":/location/demo-track.nmea");
        QVERIFY(m_pictures.isValid());
        QVERIFY(photoPicture().save(m_pictures.filePath("rhea.png")));
        QVERIFY(statusPicture().save(m_pictures.filePath("sunset.png")));
        QVERIFY(cardPicture(kCardInk, Qt::white, "Quill Studio").save(m_pictures.filePath("card.png")));
        QVERIFY(cardPicture(kNewCardPaper, kCardInk, "Quill & Harbour").save(m_pictures.filePath("new-card.png")));
        ImagePickerController::setLibraryFolder(m_pictures.path());
        harness::clearStoredState();
        // A phone that has never been asked for its contacts.
        ContactsAccess::shared().setStatus(ContactsAccess::Status::NotDetermined);
        m_app = harness::launch();
        m_app->window()->show();
        m_app->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_app->window()));
    }

    void init()
    {
        if (m_roadBroken)
            QSKIP("an earlier step of the road failed");
        Toast::clearRecent();
    }

    void cleanup()
    {
        if (QTest::currentTestFailed())
            m_roadBroken = true;
    }

    void cleanupTestCase()
    {
        for (AlertController *alert : AlertController::visibleAlerts())
            alert->dismissViewControllerAnimated(false);
        if (AppDelegate::shared()) {
            AppDelegate::shared()->stopSocket();
            harness::terminate();
        }
        qunsetenv("QUORVANTEL_ADDRESS_BOOK");
        qunsetenv("QUORVANTEL_LOCATION_SOURCE");
    }

    // --- A newcomer ------------------------------------------------------------------------

    void aNewcomerRegistersWithTheCodeFromTheSms()
    {
        QTRY_VERIFY(!StoreManager::shared()->country_list.isEmpty());
        QCOMPARE(topScene(), QString("ViewController"));
        LOOK_AT("landing");
        QTest::mouseClick(child(topScreen(), "btn_login"), Qt::LeftButton);
        auto *login = waitForTop<LoginVC>();
        QVERIFY(login);
        LOOK_AT("sign-in");
        QTest::mouseClick(child(login, "btn_register"), Qt::LeftButton);
        auto *registration = waitForTop<RegisterVC>();
        QVERIFY(registration);
        LOOK_AT("registration");

        typeInto(registration->txt_name, kNewName);
        typeInto(registration->txt_email, "rhea@quorvantel.test");
        QTest::mouseClick(child(registration, "btn_code"), Qt::LeftButton);
        auto *search = waitForTop<SearchVC>();
        QVERIFY(search);
        QTest::keyClicks(search->txt_search, "ind");
        LOOK_AT("country-search");
        goBack();
        chooseCountry(registration, kIndia);
        QCOMPARE(registration->txt_code->text(), QString("91"));
        typeInto(registration->txt_phone, kNewMobile);
        const int smsBefore = m_backend.smsCount();
        QTest::mouseClick(registration->btn_verify, Qt::LeftButton);
        enterTheCodeFromTheSms(kNewMobile, smsBefore, "registration-code");
        QTRY_COMPARE(topScreen(), static_cast<ViewController *>(registration));
        QCOMPARE(registration->btn_verify->text(), QString("Verified"));

        typeInto(registration->txt_password, kNewPassword);
        typeInto(registration->txt_confirm_pwd, kNewPassword);
        LOOK_AT("registration-filled");
        QTest::mouseClick(child(registration, "btn_register"), Qt::LeftButton);
        QTRY_COMPARE(topScreen(), static_cast<ViewController *>(login));
    }

    void theNewcomerSignsIn()
    {
        auto *login = qobject_cast<LoginVC *>(topScreen());
        QVERIFY(login);
        signIn(login, kNewMobile, kNewPassword, "sign-in-newcomer");
        if (QTest::currentTestFailed())
            return;
        // Not discoverable yet: nobody is listed.
        QVERIFY(!home()->switch_controll->isOn());
        QVERIFY(shown(home()->view_empty_array));
        LOOK_AT("home-newcomer");
    }

    // The friendly card, filled in from what registration gave it: a nick name and a place,
    // two hobbies, two gender interests, a photo picked and cropped, a status with a picture;
    // saved, and the card shows it all.
    void theNewcomerEditsTheFriendlyCard()
    {
        CardScreen *screen = nullptr;
        openOwnCardEditor("Friendly Card", "EditPersonalCardVC", "friendly-card", "friendly-card-editor", &screen);
        if (QTest::currentTestFailed())
            return;
        auto *card = qobject_cast<FriendlyCardVC *>(screen);
        auto *editor = qobject_cast<EditPersonalCardVC *>(topScreen());
        QVERIFY(card && editor);
        QCOMPARE(editor->txt_company_name->text(), kNewName);
        QCOMPARE(editor->txt_mobile->text(), kNewMobile);

        // The photo goes to the backend as soon as it is cropped.
        Toast::clearRecent();
        QTest::mouseClick(child(editor, "btn_edit_photo"), Qt::LeftButton);
        pickFromGallery("rhea.png", "friendly-photo");
        QTRY_COMPARE_WITH_TIMEOUT(Toast::lastText(), QString("Profile image updated successfully"), 5000);
        QVERIFY(looksLike(middleOf(editor->img_profile), kPhotoFace));

        enterText(editor->txt_job_title, "Rhea");
        enterText(editor->txt_location, "Bandra, Mumbai");
        for (const QString &hobby : {QStringLiteral("Sketching"), QStringLiteral("Sea kayaking")}) {
            QTest::mouseClick(editor->btn_add_cell, Qt::LeftButton);
            enterText(hobbyRow(editor, int(editor->array_list.size()) - 1)->txt_name, hobby);
        }
        for (const QString &interest : {QStringLiteral("Male"), QStringLiteral("Bisexual")}) {
            QPushButton *pill = genderPill(editor, interest);
            QVERIFY2(pill, qPrintable(interest));
            QTest::mouseClick(pill, Qt::LeftButton);
        }
        scrollTo(editor, editor->btn_submit);
        LOOK_AT("friendly-card-editor-filled");

        // The status: a picture and a line.
        QTest::mouseClick(child(editor, "btn_change_status"), Qt::LeftButton);
        QVERIFY(shown(editor->view_pop_status));
        LOOK_AT("friendly-status");
        QTest::mouseClick(editor->btn_pop_image, Qt::LeftButton);
        pickFromGallery("sunset.png", "friendly-status-picture");
        QTest::mouseClick(editor->txt_pop_status, Qt::LeftButton);
        QTRY_VERIFY(editor->txt_pop_status->hasFocus());
        QTest::keyClick(editor->txt_pop_status, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor->txt_pop_status, "Watching the sun go down");
        LOOK_AT("friendly-status-filled");
        Toast::clearRecent();
        QTest::mouseClick(editor->btn_pop_submit, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(Toast::lastText(), QString("Status updated successfully"), 5000);
        QVERIFY(!shown(editor->view_pop_status));
        QCOMPARE(editor->txt_status->toPlainText(), QString("Watching the sun go down"));
        QTRY_VERIFY(looksLike(middleOf(editor->img_status), kStatusSun));
        scrollTo(editor, editor->txt_status);
        LOOK_AT("friendly-card-editor-status-sent");

        Toast::clearRecent();
        QTest::mouseClick(child(editor, "btn_save"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(topScreen(), static_cast<ViewController *>(card), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(Toast::lastText(), QString("Profile updated successfully"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(card->txt_job_title->text(), QString("Rhea"), 5000);
        QCOMPARE(card->lbl_name->text(), kNewName);
        QCOMPARE(card->txt_location->text(), QString("Bandra, Mumbai"));
        // The rows are built with the next layout pass.
        QTRY_COMPARE(hobbiesShown(card), QStringList({"Sketching", "Sea kayaking"}));
        QTRY_COMPARE(gendersShown(card), QStringList({"Male", "Bisexual"}));
        QTRY_VERIFY(looksLike(middleOf(card->img_icon), kPhotoFace));
        LOOK_AT("friendly-card-saved");
        scrollTo(card, card->more_tbl_list);
        LOOK_AT("friendly-card-saved-interests");

        QTest::mouseClick(child(card, "statusButton"), Qt::LeftButton);
        QVERIFY(shown(card->view_status_popup));
        QCOMPARE(card->txt_status_popup->toPlainText(), QString("Watching the sun go down"));
        QTRY_VERIFY(looksLike(middleOf(card->img_status_popup), kStatusSun));
        LOOK_AT("friendly-card-status");
        QTest::mouseClick(child(card, "closeStatusButton"), Qt::LeftButton);
        QVERIFY(!shown(card->view_status_popup));
        goBack();
        QCOMPARE(topScreen(), static_cast<ViewController *>(home()));
    }

    // The business card from empty: the fields, two experience rows, a photo and a photographed
    // card, saved and shown. Then the card image on its own landscape screen: zoomed by a double
    // tap, seen full screen and closed, replaced; back on the card, portrait again.
    void theNewcomerEditsTheBusinessCard()
    {
        CardScreen *screen = nullptr;
        openOwnCardEditor("Business Card", "EditBusinessCardVC", "business-card", "business-card-editor", &screen);
        if (QTest::currentTestFailed())
            return;
        auto *card = qobject_cast<BusinessCardVC *>(screen);
        auto *editor = qobject_cast<EditBusinessCardVC *>(topScreen());
        QVERIFY(card && editor);

        enterText(editor->txt_professional_name, kNewName);
        enterText(editor->txt_email, "rhea@quillstudio.test");
        enterText(editor->txt_job_title, "Illustrator");
        chooseCountry(editor, kIndia);
        QCOMPARE(editor->txt_code->text(), QString("+91"));
        enterText(editor->txt_mobile, "9812345679");
        QCOMPARE(editor->txt_mobile->text(), QString("9812345679")); // a valid number stays
        enterText(editor->txt_location, "Fort, Mumbai");
        enterText(editor->txt_company_name, "Quill Studio");
        const QList<QPair<QString, QString>> experience{{"Harbour Press", "4"}, {"Quill Studio", "2"}};
        for (const auto &[company, years] : experience) {
            QTest::mouseClick(child(editor, "btn_add_cell"), Qt::LeftButton);
            const int row = int(editor->array_list.size()) - 1;
            auto *cell = qobject_cast<EditCompanyCell *>(editor->tbl_list->cellForRowAtIndexPath(IndexPath::forRow(row)));
            QVERIFY(cell);
            enterText(cell->txt_name, company);
            enterText(cell->txt_experience, years);
        }
        LOOK_AT("business-card-editor-filled");

        // Photo and card image go to the backend as soon as they are cropped.
        Toast::clearRecent();
        QTest::mouseClick(child(editor, "btn_change_photo"), Qt::LeftButton);
        pickFromGallery("rhea.png", "business-photo");
        QTRY_COMPARE_WITH_TIMEOUT(Toast::lastText(), QString("Business image updated successfully"), 5000);
        scrollTo(editor, editor->btn_add_photo);
        Toast::clearRecent();
        QTest::mouseClick(editor->btn_add_photo, Qt::LeftButton);
        pickFromGallery("card.png", "business-card-image");
        QTRY_COMPARE_WITH_TIMEOUT(Toast::lastText(), QString("Business card updated successfully"), 5000);
        QVERIFY(looksLike(cornerOf(editor->img_id_card), kCardInk));
        QVERIFY(shown(editor->btn_delete) && !shown(editor->btn_add_photo));
        LOOK_AT("business-card-editor-pictures");

        Toast::clearRecent();
        QTest::mouseClick(child(editor, "btn_submit"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(Toast::lastText(), QString("Business profile updated successfully"), 5000);
        QTRY_COMPARE(topScreen(), static_cast<ViewController *>(card));
        QTRY_COMPARE_WITH_TIMEOUT(experienceShown(card), QStringList({"Harbour Press|4 year(s)", "Quill Studio|2 year(s)"}), 5000);
        QCOMPARE(card->lbl_name->text(), kNewName);
        QCOMPARE(card->txt_job_title->text(), QString("Illustrator"));
        QCOMPARE(card->txt_location->text(), QString("Fort, Mumbai"));
        QTRY_VERIFY(looksLike(middleOf(card->img_icon), kPhotoFace));
        LOOK_AT("business-card-saved");
        QVERIFY(shown(card->view_businessCard));
        QTRY_VERIFY(looksLike(cornerOf(card->img_businessCard), kCardInk));
        scrollTo(card, card->view_businessCard);
        LOOK_AT("business-card-saved-card-image");

        // The card image on a landscape screen of its own.
        QTest::mouseClick(card->img_businessCard, Qt::LeftButton);
        auto *viewer = waitForTop<ViewBusinessCardVC>();
        QVERIFY(viewer);
        QVERIFY(isLandscape());
        QTRY_VERIFY(looksLike(cornerOf(viewer->img_card), kCardInk));
        LOOK_AT("card-image-viewer");
        const QPoint tapped = viewer->img_card->rect().center();
        QTest::mouseClick(viewer->img_card, Qt::LeftButton, {}, tapped);
        QTest::mouseClick(viewer->img_card, Qt::LeftButton, {}, tapped);
        QTRY_VERIFY(viewer->zoom_scroll->zoomScale() == ViewBusinessCardVC::kMaximumZoom
                    && !viewer->zoom_scroll->isZoomAnimating());
        LOOK_AT("card-image-viewer-zoomed");

        // Full screen, portrait, and closed again.
        QTest::mouseClick(child(viewer, "zoomButton"), Qt::LeftButton);
        auto *zoom = presented<QmImageZoom>();
        QVERIFY(zoom);
        QVERIFY(!isLandscape());
        QTRY_VERIFY(looksLike(cornerOf(zoom->zoom_imgView), kCardInk));
        LOOK_AT("card-image-zoom-viewer");
        QTest::mouseClick(zoom->btn_close, Qt::LeftButton);
        QTRY_VERIFY(!presented<QmImageZoom>());
        QVERIFY(isLandscape());

        Toast::clearRecent();
        QTest::mouseClick(child(viewer, "replaceButton"), Qt::LeftButton);
        pickFromGallery("new-card.png", "card-image-replace");
        QTRY_COMPARE_WITH_TIMEOUT(Toast::lastText(), QString("Business card updated successfully"), 5000);
        QCOMPARE(topScreen(), static_cast<ViewController *>(viewer));
        QVERIFY(isLandscape());
        QTRY_VERIFY(looksLike(cornerOf(viewer->img_card), kNewCardPaper));
        LOOK_AT("card-image-replaced");

        goBack();
        QCOMPARE(topScreen(), static_cast<ViewController *>(card));
        QVERIFY(!isLandscape());
        QTRY_VERIFY_WITH_TIMEOUT(looksLike(cornerOf(card->img_businessCard), kNewCardPaper), 5000);
        scrollTo(card, card->view_businessCard);
        LOOK_AT("business-card-new-card-image");
        goBack();
        QCOMPARE(topScreen(), static_cast<ViewController *>(home()));
    }

    void theNewcomerGoesDiscoverableAndAcceptsACardOnTheOverlay()
    {
        switchOn();
        priyasCardArrivesOnTheOverlay("incoming-card-newcomer");

        QTest::mouseClick(overlayRow(0)->btn_accept, Qt::LeftButton);
        // The first contact saved asks for the contacts; the person allows it.
        QTRY_VERIFY(ContactsAccess::shared().prompt());
        LOOK_AT("contacts-alert");
        QVERIFY(ContactsAccess::shared().prompt()->tapAction("OK"));
        QTRY_VERIFY(!overlayShown());
        QTRY_VERIFY(savedContacts().contains("Priya Natarajan"));
        LOOK_AT("home-people-near");
    }

    // The friendly card to Maya, the business card to Tomás, who sends his own card back.
    void theNewcomerSharesEachCard()
    {
        shareCardWith("Maya Okafor", false, "share-friendly-chooser", "shared-friendly");
        shareCardWith(QString::fromUtf8("Tomás Rivera"), true, "share-business-chooser", "shared-business");
        QTRY_VERIFY_WITH_TIMEOUT(savedContacts().contains(QString::fromUtf8("Tomás Rivera")), 5000);
        QVERIFY(!overlayShown());
        // Both rows now show the person as connected.
        for (const QString &name : {QStringLiteral("Maya Okafor"), QString::fromUtf8("Tomás Rivera")})
            QTRY_COMPARE_WITH_TIMEOUT(imageNameOf(homeRowOf(home(), name)->btn_add), QString("connected_ppl"), 5000);
        LOOK_AT("home-connected");

        // Tomás's card is among the newcomer's connections, beside Priya's.
        openFromMenu("My Connections");
        auto *list = waitForTop<ClearLinkVC>();
        QVERIFY(list);
        QTRY_COMPARE(list->rowCount(), 2);
        QStringList names = connectionNames(list);
        names.sort();
        QCOMPARE(names, QStringList({"Priya Natarajan", QString::fromUtf8("Tomás Rivera")}));
        LOOK_AT("my-connections-newcomer");
        goBack();
        logOutFromTheMenu("signed-out-newcomer");
    }

    // --- The demo account ------------------------------------------------------------------

    void theDemoAccountLeavesTheOverlayAndAnswersInTheRequestList()
    {
        auto *login = qobject_cast<LoginVC *>(topScreen());
        QVERIFY(login);
        signIn(login, kDemoMobile, kDemoPassword, "sign-in-demo");
        if (QTest::currentTestFailed())
            return;
        LOOK_AT("home-demo");
        switchOn();
        priyasCardArrivesOnTheOverlay("incoming-card-demo");
        // Later: the overlay closes and the request waits in the list.
        QTest::mouseClick(overlay()->view()->findChild<QPushButton *>("closeButton"), Qt::LeftButton);
        QTRY_VERIFY(!overlayShown());

        openFromMenu("Request Links");
        auto *requests = waitForTop<RequestsListVC>();
        QVERIFY(requests);
        // Priya's request waits next to the demo requests from Maya and Tomás.
        auto rowOf = [requests](const QString &name) -> RequestsListCell * {
            const int rows = requests->numberOfRowsInSection(requests->tbl_list, 0);
            for (int i = 0; i < rows; ++i) {
                auto *cell = qobject_cast<RequestsListCell *>(requests->tbl_list->cellForRowAtIndexPath(IndexPath::forRow(i)));
                if (cell && cell->isVisible() && cell->lbl_title->text() == name)
                    return cell;
            }
            return nullptr;
        };
        QTRY_COMPARE(requests->numberOfRowsInSection(requests->tbl_list, 0), 3);
        QTRY_VERIFY(rowOf("Priya Natarajan"));
        QVERIFY(rowOf("Maya Okafor"));
        QTest::mouseClick(rowOf("Priya Natarajan")->btn_check, Qt::LeftButton);
        QCOMPARE(requests->lbl_selected->text(), QString("1 Selected"));
        LOOK_AT("request-list");
        QTest::mouseClick(requests->btn_send, Qt::LeftButton);
        QTRY_COMPARE(Toast::lastText(), QString("Requests accepted and your card sent"));
        // Only the answered request leaves the list.
        QTRY_VERIFY(!rowOf("Priya Natarajan"));
        QVERIFY(rowOf("Maya Okafor"));
        LOOK_AT("request-list-answered");
        goBack();
    }

    void myConnections()
    {
        openFromMenu("My Connections");
        auto *list = waitForTop<ClearLinkVC>();
        QVERIFY(list);
        // Priya, just accepted, above the demo connections, newest first.
        QTRY_COMPARE(list->rowCount(), 5);
        QCOMPARE(connectionNames(list),
                 QStringList({"Priya Natarajan", "Asha Rao", "Lee Chen", "Jonas Berg", "Elena Petrova"}));
        LOOK_AT("my-connections");

        // Open a card.
        QVERIFY(tapRowAtIndexPath(list->tbl_list, IndexPath::forRow(1)));
        auto *card = waitForTop<CardScreen>();
        QVERIFY(card);
        QTRY_COMPARE_WITH_TIMEOUT(card->lbl_name->text(), QString("Asha Rao"), 5000);
        QVERIFY(!shown(card->btn_edit));
        LOOK_AT("asha-card");
        goBack();

        // Search by name.
        QTest::mouseClick(list->btn_search, Qt::LeftButton);
        QTest::keyClicks(list->txt_search, "jon");
        QCOMPARE(connectionNames(list), QStringList({"Jonas Berg"}));
        LOOK_AT("my-connections-search");
        // The text erased, every row is back; the search closes.
        QTest::keyClick(list->txt_search, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(list->txt_search, Qt::Key_Backspace);
        QCOMPARE(list->rowCount(), 5);
        QTest::mouseClick(list->btn_search, Qt::LeftButton);
        QVERIFY(!shown(list->view_search));

        // Press and hold a row to select, tick two people, delete them.
        QWidget *viewport = list->tbl_list->viewport();
        const QPoint onRow = connectionRow(list, 2)->geometry().center();
        QTest::mousePress(viewport, Qt::LeftButton, {}, onRow);
        QTRY_VERIFY(shown(list->view_select_all));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, onRow);
        for (const QString &name : {QStringLiteral("Lee Chen"), QStringLiteral("Elena Petrova")})
            QTest::mouseClick(connectionRow(list, connectionRowOf(list, name))->btn_add, Qt::LeftButton);
        QCOMPARE(list->lbl_selecte_all->text(), QString("2 Selected"));
        LOOK_AT("my-connections-selected");
        QTest::mouseClick(list->btn_delete, Qt::LeftButton);
        QTRY_VERIFY(shown(list->view_popup_hide));
        LOOK_AT("my-connections-deleted");
        QTest::mouseClick(list->view_popup_hide->findChild<QPushButton *>("btn_ok"), Qt::LeftButton);
        QTRY_COMPARE(connectionNames(list), QStringList({"Priya Natarajan", "Asha Rao", "Jonas Berg"}));

        // Clear the day's connections: Priya's and Asha's go, Jonas's of ten days ago stays.
        QTest::mouseClick(list->view()->findChild<QPushButton *>("btn_clear_link"), Qt::LeftButton);
        QVERIFY(shown(list->view_hide_clear_contacts));
        LOOK_AT("my-connections-clear-period");
        QVERIFY(tapRowAtIndexPath(list->tbl_clear_list, IndexPath::forRow(0)));
        QTRY_VERIFY(shown(list->view_popup_hide));
        QTest::mouseClick(list->view_popup_hide->findChild<QPushButton *>("btn_ok"), Qt::LeftButton);
        QTRY_COMPARE(connectionNames(list), QStringList({"Jonas Berg"}));
        LOOK_AT("my-connections-cleared");
        goBack();
    }

    void sharedConnections()
    {
        openFromMenu("Shared Connections");
        auto *list = waitForTop<SharedConnectsVC>();
        QVERIFY(list);
        // The day's shares went with the clear: Lee (two days), Jonas (nine), Maya (45) are left.
        QTRY_COMPARE(list->rowCount(), 3);
        QCOMPARE(connectionNames(list), QStringList({"Lee Chen", "Jonas Berg", "Maya Okafor"}));
        LOOK_AT("shared-connections");

        // Lee's card went with the delete above: his row says so. Jonas's card opens.
        QVERIFY(tapRowAtIndexPath(list->tbl_list, IndexPath::forRow(0)));
        QTRY_COMPARE(Toast::lastText(), QString("Lee Chen has to share the contact to view profile"));
        LOOK_AT("shared-connections-not-shared-back");
        QCOMPARE(topScreen(), static_cast<ViewController *>(list));
        QVERIFY(tapRowAtIndexPath(list->tbl_list, IndexPath::forRow(1)));
        auto *card = waitForTop<CardScreen>();
        QVERIFY(card);
        QTRY_COMPARE_WITH_TIMEOUT(card->lbl_name->text(), QString("Jonas Berg"), 5000);
        LOOK_AT("jonas-card");
        goBack();

        QTest::mouseClick(list->btn_search, Qt::LeftButton);
        QTest::keyClicks(list->txt_search, "maya");
        QCOMPARE(connectionNames(list), QStringList({"Maya Okafor"}));
        LOOK_AT("shared-connections-search");
        // The text erased, every row is back; the search closes.
        QTest::keyClick(list->txt_search, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(list->txt_search, Qt::Key_Backspace);
        QCOMPARE(list->rowCount(), 3);
        QTest::mouseClick(list->btn_search, Qt::LeftButton);
        QVERIFY(!shown(list->view_search));

        // Jonas had the friendly card; he gets both now.
        HomeContactsCell *jonas = connectionRow(list, 1);
        QVERIFY(shown(jonas->lbl_friendly) && !shown(jonas->lbl_business));
        QTest::mouseClick(jonas->btn_add, Qt::LeftButton);
        QVERIFY(shown(list->view_popup_hide));
        QTest::mouseClick(list->btn_both, Qt::LeftButton);
        LOOK_AT("shared-connections-change-card");
        QTest::mouseClick(list->view_popup_hide->findChild<QPushButton *>("btn_ok"), Qt::LeftButton);
        QTRY_VERIFY(!shown(list->view_popup_hide));
        QTRY_VERIFY(connectionRow(list, 1) && shown(connectionRow(list, 1)->lbl_business));
        QVERIFY(shown(connectionRow(list, 1)->lbl_friendly));
        LOOK_AT("shared-connections-changed");
        goBack();
    }

    // Kofi and Inês stand near with no connection and no request: the demo account ticks both and
    // shares its friendly card; Kofi accepts, Inês accepts and sends hers back, which is saved.
    void theDemoAccountSharesWithThePeopleNewNearIt()
    {
        HomeVC *screen = home();
        QVERIFY(screen);
        QVERIFY(m_app->isSocketConnected);
        const QStringList newPeople{QStringLiteral("Kofi Mensah"), QString::fromUtf8("Inês Duarte")};
        for (const QString &name : newPeople) {
            NewHomeCell *row = homeRowOf(screen, name);
            QVERIFY2(row, qPrintable(name));
            QCOMPARE(imageNameOf(row->btn_add), QString("untick_grey"));
            QTest::mouseClick(row->btn_add, Qt::LeftButton);
        }
        QTRY_VERIFY(shown(screen->btn_share_now));
        LOOK_AT("home-demo-new-people-ticked");
        QTest::mouseClick(screen->btn_share_now, Qt::LeftButton);
        // The demo account's default is both cards: the chooser asks which one goes out.
        QVERIFY(shown(screen->view_share_popup_1));
        QCOMPARE(screen->lbl_popup_share_message_1->text(), QString("Share With ( 2 members )"));
        QTest::mouseClick(screen->btn_friendly, Qt::LeftButton);
        QTest::mouseClick(screen->btn_share, Qt::LeftButton);
        QTRY_VERIFY(shown(screen->view_share_popup_2));
        QTRY_COMPARE_WITH_TIMEOUT(screen->lbl_popup_share_message_2->text(),
                                  QString("Card shared successfully with 2 members"), 5000);
        QTest::mouseClick(screen->view()->findChild<QPushButton *>("btn_ok_popup"), Qt::LeftButton);
        QTRY_VERIFY(!shown(screen->view_share_popup_2));
        QTRY_VERIFY_WITH_TIMEOUT(savedContacts().contains(QString::fromUtf8("Inês Duarte")), 5000);
        for (const QString &name : newPeople)
            QTRY_COMPARE_WITH_TIMEOUT(imageNameOf(homeRowOf(home(), name)->btn_add), QString("connected_ppl"), 5000);
        LOOK_AT("home-demo-shared-with-new-people");
    }

    void faqAboutUsAndContactUs()
    {
        openFromMenu("FAQ");
        auto *faq = waitForTop<FAQVc>();
        QVERIFY(faq);
        QTRY_COMPARE(faq->array_list.size(), 4);
        QVERIFY(tapRowAtIndexPath(faq->tbl_list, IndexPath::forRow(0)));
        auto *first = qobject_cast<helpCell *>(faq->tbl_list->cellForRowAtIndexPath(IndexPath::forRow(0)));
        QVERIFY(first);
        QCOMPARE(first->lbl_title->text(), QString("How do I share my card?"));
        QTRY_VERIFY(shown(first->txt_answer));
        QVERIFY(first->txt_answer->toPlainText().startsWith("Tick the people near you"));
        LOOK_AT("faq");
        goBack();

        openFromMenu("About us");
        auto *about = waitForTop<AboutUsVC>();
        QVERIFY(about);
        QTRY_VERIFY(about->webs->toPlainText().contains("About Quorvantel"));
        LOOK_AT("about-us");
        goBack();

        openFromMenu("Contact us");
        auto *contact = waitForTop<ContactUsVC>();
        QVERIFY(contact);
        QTRY_COMPARE(contact->lbl_suppert_email->text(), QString("Support Email : support@quorvantel.test"));
        QVERIFY(contact->lbl_businessaddress->text().endsWith("1 Example Street, London SW1A 2AA"));
        LOOK_AT("contact-us");
        goBack();
    }

    void changeThePasswordAndSignInWithIt()
    {
        openFromMenu("Change Password");
        auto *change = waitForTop<UpdatePasswordVC>();
        QVERIFY(change);
        typeInto(change->txt_old_pwd, kDemoPassword);
        typeInto(change->txt_password, kChangedPassword);
        typeInto(change->txt_confirm, kChangedPassword);
        LOOK_AT("change-password");
        QTest::mouseClick(child(change, "btn_submit"), Qt::LeftButton);
        // The backend hashes both passwords on purpose slowly; a loaded machine needs the room.
        QTRY_COMPARE_WITH_TIMEOUT(topScreen(), static_cast<ViewController *>(home()), 15000);
        QTRY_VERIFY(!Toast::lastText().isEmpty());
        LOOK_AT("password-changed");

        logOutFromTheMenu("signed-out-demo");
        auto *login = qobject_cast<LoginVC *>(topScreen());
        QVERIFY(login);
        // The old password no longer opens the account; the new one does.
        chooseCountry(login, kIndia);
        typeInto(login->txt_username, kDemoMobile);
        typeInto(login->txt_password, kDemoPassword);
        QTest::mouseClick(child(login, "btn_login"), Qt::LeftButton);
        // The refusal is hashed as slowly as a sign-in: as much room as the change had.
        QTRY_COMPARE_WITH_TIMEOUT(Toast::lastText(), QString("Invalid user name or password"), 15000);
        LOOK_AT("sign-in-old-password-refused");
        QCOMPARE(topScreen(), static_cast<ViewController *>(login));
        signIn(login, kDemoMobile, kChangedPassword, "sign-in-new-password");
        if (QTest::currentTestFailed())
            return;
        LOOK_AT("home-new-password");
        logOutFromTheMenu("signed-out-again");
    }

    void aForgottenPasswordIsResetBySms()
    {
        auto *login = qobject_cast<LoginVC *>(topScreen());
        QVERIFY(login);
        QTest::mouseClick(child(login, "btn_forgot"), Qt::LeftButton);
        auto *forgot = waitForTop<ForgotVC>();
        QVERIFY(forgot);
        LOOK_AT("forgot-password");
        chooseCountry(forgot, kIndia);
        typeInto(forgot->txt_phone, kDemoMobile);
        LOOK_AT("forgot-password-filled");
        const int smsBefore = m_backend.smsCount();
        QTest::mouseClick(child(forgot, "btn_submit"), Qt::LeftButton);
        enterTheCodeFromTheSms(kDemoMobile, smsBefore, "forgot-password-code");

        auto *newPassword = waitForTop<ChangePwdVC>();
        QVERIFY(newPassword);
        typeInto(newPassword->txt_password, kResetPassword);
        typeInto(newPassword->txt_confirm, kResetPassword);
        LOOK_AT("new-password");
        QTest::mouseClick(child(newPassword, "btn_submit"), Qt::LeftButton);
        QTRY_COMPARE(topScreen(), static_cast<ViewController *>(login));
        signIn(login, kDemoMobile, kResetPassword, "sign-in-reset-password");
        if (QTest::currentTestFailed())
            return;
        LOOK_AT("home-reset-password");
    }
};

QTEST_MAIN(EndToEndTest)
#include "tst_endtoend.moc"
