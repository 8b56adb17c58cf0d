/*
 * Edits the signed-in user's personal card: full name, nick name, e-mail, location, mobile, a list
 * of hobbies, gender-interest pills, relationship choices and the photo. loadView builds a
 * scrolling page of three stacked panels plus the status pop-up. viewDidLoad fills them from
 * StoreManager's global_Personal_profile, and UpdateViewFrames restacks the panels each time the
 * hobby count changes. The photo is uploaded as soon as it is cropped, while Save sends everything
 * else as one JSON text in a "data" form field. Every request has a retry tag, and an UpdateToken
 * notification carrying that tag resends it, so the last JSON and the cropped photo are kept in
 * members.
 */
#include "cards/EditPersonalCardVC.h"

#include "core/ui/AccountForm.h"
#include "app/AppDelegate.h"
#include "cards/CardEditorForm.h"
#include "cards/CardImagePick.h"
#include "cards/CardScreenParts.h"
#include "cards/EditPersonalCell.h"
#include "cards/GenderInterests.h"
#include "cards/GenderListCell.h"
#include "core/net/BackendCall.h"
#include "core/net/FormBody.h"
#include "core/net/ImageURL.h"
#include "core/net/RetryTags.h"
#include "core/store/StoreManager.h"
#include "core/ui/NamedImage.h"
#include "core/ui/SceneNavigation.h"
#include "core/ui/ScreenChrome.h"
#include "core/ui/ViewShadowBorder.h"
#include "platform/foundation/Foundation.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Toast.h"
#include "platform/ui/View.h"

#include <QEvent>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>

using CardScreenParts::kDummyFace;
using platform::Toast;

namespace {

constexpr int kMargin = 10;
constexpr int kFieldRow = 70;      // caption and field box
constexpr int kFieldsTop = 110;    // under the photo and the status
constexpr int kSectionTitle = 36;
constexpr int kPillHeight = 50;
constexpr int kGenderLines = 4;    // ten pills, three in a row
constexpr int kBottomHeight = 460;
// Height of the top panel: 110 + 5 × 70 + 36 + 4 = 500. The Hobbies title starts at 110 + 350 + 4
// = 464 and is 32 tall, so it ends at 496, just inside the panel.
constexpr int kTopHeight = kFieldsTop + 5 * kFieldRow + kSectionTitle + 4;

const QString kAnswerLabel = QStringLiteral("Login Response Dict :%@");
// Stored in a hobby field's accessibilityValue property so that textFieldDidEndEditing can tell
// hobby rows apart from the fixed fields.
const QString kHobbyMark = QStringLiteral("hobby");

// The caption is 20 px tall and inset 15 px from each side of a panel of the given width.
QLabel *caption(QWidget *parent, const QString &text, const QString &objectName, int y, int width)
{
    return CardEditorForm::makeCaption(parent, objectName, text, QRect(15, y, width - 30, 20), 11);
}

// A captioned field in a box, across the panel.
QLineEdit *fieldRow(QWidget *panel, const QString &title, const QString &objectName, int y, int width)
{
    caption(panel, title, objectName + QStringLiteral("Caption"), y, width);
    // The box starts 22 px below the caption and is 44 tall, so one caption-and-box row uses 66 of
    // the 70 px in kFieldRow.
    QWidget *box = AccountForm::makeBox(panel, QStringLiteral("view_") + objectName, QRect(15, y + 22, width - 30, 44), 0);
    platform::layerOf(box).cornerRadius = 6;
    platform::applyLayer(box);
    QLineEdit *field = AccountForm::makeField(box, objectName, title);
    field->setGeometry(12, 0, box->width() - 24, 44);
    return field;
}

void greyBorder(QWidget *view)
{
    platform::Layer &layer = platform::layerOf(view);
    layer.borderColor = Qt::lightGray;
    layer.borderWidth = 1.0;
    platform::applyLayer(view);
}

// masksToBounds clips the contents to the rounded corners, so images are drawn rounded as well.
void roundCorners(QWidget *view, double radius)
{
    platform::Layer &layer = platform::layerOf(view);
    layer.cornerRadius = radius;
    layer.masksToBounds = true;
    platform::applyLayer(view);
}

QPushButton *radioButton(QWidget *parent, const QString &title, const QString &objectName, const QRect &frame)
{
    // The 22 × 22 icon size leaves room for the radio or untick image that setButtonImage applies
    // later.
    QPushButton *button = AccountForm::makeButton(parent, title, objectName, frame);
    button->setFlat(true);
    button->setIconSize(QSize(22, 22));
    button->setStyleSheet(QStringLiteral("text-align: left;"));
    return button;
}

} // namespace

EditPersonalCardVC::~EditPersonalCardVC()
{
    // Removes the UpdateToken observer added in viewDidLoad, so a retry notification cannot reach
    // a screen that has been destroyed.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// ---------------------------------------------------------------------------------------------
// The page

void EditPersonalCardVC::loadView()
{
    platform::ViewController::loadView();
    QWidget *root = view();
    // The page is laid out for at least 375 px, even if the root is narrower at this point; the
    // scrolling content gets this width and every panel is sized from it.
    const int width = qMax(root->width(), 375);

    QPushButton *back = nullptr;
    view_header = ScreenChrome::makeHeader(root, QStringLiteral("Edit Friendly Card"), &back);
    connect(back, &QPushButton::clicked, this, &EditPersonalCardVC::BackClick);
    QPushButton *save = ScreenChrome::headerButton(view_header, QStringLiteral("Save"), QStringLiteral("btn_save"));
    connect(save, &QPushButton::clicked, this, &EditPersonalCardVC::SubmitClick);
    view_sub_header = ScreenChrome::makeSubHeader(root);
    QPushButton *photo = ScreenChrome::subHeaderButton(view_sub_header, QStringLiteral("Change Photo"), QStringLiteral("btn_edit_photo"));
    connect(photo, &QPushButton::clicked, this, &EditPersonalCardVC::EditProfilePicClick);
    QPushButton *status = ScreenChrome::subHeaderButton(view_sub_header, QStringLiteral("Change Status"), QStringLiteral("btn_change_status"));
    connect(status, &QPushButton::clicked, this, &EditPersonalCardVC::ChangeStatusClick);

    scrolling = CardEditorForm::makeScrollingPage(root, width);
    QWidget *content = scrolling->widget();

    view_top = makeTopPanel(content);

    view_middle = ScreenChrome::makePanel(content, QStringLiteral("view_middle"));
    tbl_list = new platform::TableView(view_middle);
    tbl_list->setObjectName(QStringLiteral("tbl_list"));
    tbl_list->setFrameShape(QFrame::NoFrame);
    // Hobby rows are created on demand; cellForRowAtIndexPath connects each one the first time it
    // appears.
    tbl_list->registerNib(EditPersonalCell::kIdentifier, [] { return new EditPersonalCell; });
    view_add_cell = new QWidget(view_middle);
    view_add_cell->setObjectName(QStringLiteral("view_add_cell"));
    btn_add_cell = AccountForm::makeButton(view_add_cell, QStringLiteral("+ Add Hobby"), QStringLiteral("btn_add_cell"),
                                           QRect(15, 4, 150, 32));
    btn_add_cell->setFlat(true);
    connect(btn_add_cell, &QPushButton::clicked, this, &EditPersonalCardVC::AddCellClick);
    // The x of 0 is temporary: UpdateViewFrames moves this button to the right edge of the add
    // bar.
    btn_remove_cell = AccountForm::makeButton(view_add_cell, QStringLiteral("Remove Last"), QStringLiteral("btn_remove_cell"),
                                              QRect(0, 4, 150, 32));
    btn_remove_cell->setFlat(true);
    connect(btn_remove_cell, &QPushButton::clicked, this, &EditPersonalCardVC::RemoveCellClick);

    view_bottom = makeBottomPanel(content);
    view_pop_status = makeStatusPopup(root);
    // Resize events of the root reach eventFilter, which re-lays out the bars and the scroll area;
    // without this filter they would keep the sizes from the first layout.
    root->installEventFilter(this);
    // CardImagePick reports either a cropped image or a cancel. Both handlers branch on
    // status_or_profile_id, which says whether the crop belongs to the photo or to the status
    // image.
    m_imagePick = new CardImagePick(this, [this](const QImage &image) { pictureCropped(image); }, [this] { cropCancelled(); });
}

QWidget *EditPersonalCardVC::makeTopPanel(QWidget *content)
{
    const int width = content->width() - 2 * kMargin;
    QWidget *panel = ScreenChrome::makePanel(content, QStringLiteral("view_top"));
    panel->resize(width, kTopHeight);

    img_profile = new platform::ImageView(panel);
    img_profile->setObjectName(QStringLiteral("img_profile"));
    img_profile->setContentMode(platform::ImageView::ScaleAspectFill);
    img_profile->setGeometry(15, 15, 80, 80);
    // Tagged so that CropTheLabel later turns this image into a circle.
    platform::setTag(img_profile, kRoundTag);
    txt_status = CardEditorForm::makeTextView(panel, QStringLiteral("txt_status"));
    // On the page the status text is read-only; it is edited in the status pop-up.
    txt_status->setReadOnly(true);
    txt_status->setGeometry(105, 15, width - 105 - 85, 80);
    img_status = new platform::ImageView(panel);
    img_status->setObjectName(QStringLiteral("img_status"));
    img_status->setContentMode(platform::ImageView::ScaleAspectFill);
    img_status->setGeometry(width - 75, 25, 60, 60);

    txt_company_name = fieldRow(panel, QStringLiteral("Full Name"), QStringLiteral("txt_company_name"), kFieldsTop, width);
    txt_job_title = fieldRow(panel, QStringLiteral("Nick Name"), QStringLiteral("txt_job_title"), kFieldsTop + kFieldRow, width);
    txt_email = fieldRow(panel, QStringLiteral("Email"), QStringLiteral("txt_email"), kFieldsTop + 2 * kFieldRow, width);
    txt_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    txt_location = fieldRow(panel, QStringLiteral("Location"), QStringLiteral("txt_location"), kFieldsTop + 3 * kFieldRow, width);

    // The phone row sits at 110 + 4 × 70 = 390, under the four plain field rows.
    const int phoneY = kFieldsTop + 4 * kFieldRow;
    caption(panel, QStringLiteral("Mobile"), QStringLiteral("mobileCaption"), phoneY, width);
    QWidget *codeBox = AccountForm::makeBox(panel, QStringLiteral("view_code"), QRect(15, phoneY + 22, 64, 44), 0);
    platform::layerOf(codeBox).cornerRadius = 6;
    platform::applyLayer(codeBox);
    txt_code = AccountForm::makeField(codeBox, QStringLiteral("txt_code"), QStringLiteral("Code"));
    txt_code->setGeometry(0, 0, 64, 44);
    txt_code->setAlignment(Qt::AlignCenter);
    // The code box only shows the dial code. It changes through the country picker
    // (SearchSelected_CountryIndexPath) or after a verified phone change (viewWillAppear), never
    // by typing.
    txt_code->setReadOnly(true);
    txt_code->setFocusPolicy(Qt::NoFocus);
    QWidget *mobileBox = AccountForm::makeBox(panel, QStringLiteral("view_mobile"), QRect(85, phoneY + 22, width - 85 - 110, 44), 0);
    platform::layerOf(mobileBox).cornerRadius = 6;
    platform::applyLayer(mobileBox);
    txt_mobile = AccountForm::makeField(mobileBox, QStringLiteral("txt_mobile"), QStringLiteral("Mobile Number"));
    txt_mobile->setGeometry(12, 0, mobileBox->width() - 24, 44);
    txt_mobile->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // The button is 32 tall and placed 6 px lower than the 44 px boxes, which centres it on the
    // row.
    btn_verify = AccountForm::makeMainButton(panel, QStringLiteral("Change"), QStringLiteral("btn_verify"),
                                             QRect(width - 100, phoneY + 28, 85, 32));
    connect(btn_verify, &QPushButton::clicked, this, &EditPersonalCardVC::VerifyMobileClick);

    QLabel *hobbies = ScreenChrome::makeLabel(panel, QStringLiteral("hobbyTitle"), 12, true);
    hobbies->setText(QStringLiteral("Hobbies"));
    hobbies->setGeometry(15, kFieldsTop + 5 * kFieldRow + 4, width - 30, kSectionTitle - 4);

    // For each fixed field, the end of editing runs both handlers in order: the e-mail check
    // first, then the focus move or, for the mobile field, the number check.
    for (QLineEdit *field : {txt_company_name, txt_job_title, txt_email, txt_location, txt_mobile}) {
        connect(field, &QLineEdit::editingFinished, this, [this, field] {
            textFieldShouldEndEditing(field);
            textFieldDidEndEditing(field);
        });
    }
    return panel;
}

QWidget *EditPersonalCardVC::makeBottomPanel(QWidget *content)
{
    const int width = content->width() - 2 * kMargin;
    QWidget *panel = ScreenChrome::makePanel(content, QStringLiteral("view_bottom"));
    panel->resize(width, kBottomHeight);
    QLabel *likes = ScreenChrome::makeLabel(panel, QStringLiteral("likeTitle"), 12, true);
    likes->setText(QStringLiteral("I like"));
    likes->setGeometry(15, 8, width - 30, 26);
    collection_genders = new platform::CollectionView(panel);
    collection_genders->setObjectName(QStringLiteral("collection_genders"));
    // The pill grid is 4 × 50 = 200 px tall.
    collection_genders->setGeometry(10, 38, width - 20, kGenderLines * kPillHeight);

    // With the grid ending at 238, the Relationship title sits at 248, the two radios at 278, the
    // open-for-relationship line at 322 and Save at 378. Save ends at 426, inside the 460 px
    // panel.
    int y = 38 + kGenderLines * kPillHeight + 10;
    QLabel *relationship = ScreenChrome::makeLabel(panel, QStringLiteral("relationshipTitle"), 12, true);
    relationship->setText(QStringLiteral("Relationship"));
    relationship->setGeometry(15, y, width - 30, 26);
    y += 30;
    btn_single = radioButton(panel, QStringLiteral("Single"), QStringLiteral("btn_single"), QRect(15, y, 140, 36));
    btn_married = radioButton(panel, QStringLiteral("Married"), QStringLiteral("btn_married"), QRect(165, y, 140, 36));
    // Tags 0 and 1 are passed through Single_Married_Click and become single_married_id.
    platform::setTag(btn_single, 0);
    platform::setTag(btn_married, 1);
    y += 44;
    btn_open_close = radioButton(panel, QStringLiteral("Open for New Relationship"), QStringLiteral("btn_open_close"),
                                 QRect(15, y, width - 30, 36));
    y += 56;
    btn_submit = AccountForm::makeMainButton(panel, QStringLiteral("Save"), QStringLiteral("btn_submit"),
                                             QRect(30, y, width - 60, 48));

    for (QPushButton *radio : {btn_single, btn_married})
        connect(radio, &QPushButton::clicked, this, [this, radio] { Single_Married_Click(platform::tagOf(radio)); });
    connect(btn_open_close, &QPushButton::clicked, this, &EditPersonalCardVC::Open_Close_Click);
    connect(btn_submit, &QPushButton::clicked, this, &EditPersonalCardVC::SubmitClick);
    return panel;
}

void EditPersonalCardVC::layoutScreen()
{
    QWidget *root = view();
    // placeBars returns the area left below the header and sub-header, and the scroll area fills
    // it. The pop-up covers the whole root.
    scrolling->setGeometry(ScreenChrome::placeBars(root, view_header, view_sub_header));
    view_pop_status->setGeometry(root->rect());
}

bool EditPersonalCardVC::eventFilter(QObject *watched, QEvent *event)
{
    // The isViewLoaded check keeps the filter from laying out widgets that do not exist yet.
    if (isViewLoaded() && watched == view() && event->type() == QEvent::Resize)
        layoutScreen();
    // QPlainTextEdit has no editingFinished signal, so losing focus is what ends editing of the
    // pop-up text.
    if (watched == txt_pop_status && event->type() == QEvent::FocusOut)
        textViewDidEndEditing(txt_pop_status);
    return platform::ViewController::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Load and fill

void EditPersonalCardVC::viewDidLoad()
{
    appDel = AppDelegate::shared();
    single_married_id = 0;
    open_close_id = 0;
    // Until a button chooses otherwise, a crop is treated as the photo.
    status_or_profile_id = kPhotoTarget;

    btn_verify->show();
    array_list.clear();
    array_selected_genders.clear();
    // If the card screen has never fetched a card, the object is empty and every field starts
    // blank.
    personal_profile = StoreManager::shared()->global_Personal_profile.value_or(QJsonObject());

    btn_remove_cell->hide();
    // The mobile field stays disabled until a country is picked in
    // SearchSelected_CountryIndexPath.
    txt_mobile->setEnabled(false);

    // These labels set the pill count; a pill's 1-based position is its gender id.
    genders_list_array = GenderInterests::labels();
    collection_genders->registerNib(GenderListCell::kIdentifier, [this] {
        auto *cell = new GenderListCell;
        // Connected once, when the pill is made; the tag it carries is read at the tap.
        connect(cell->btn_gender, &QPushButton::clicked, this,
                [this, button = cell->btn_gender] { SelectGender(platform::tagOf(button)); });
        return cell;
    });
    collection_genders->setDataSource(this);
    collection_genders->setDelegate(this);
    collection_genders->reloadData();
    // The table never scrolls on its own. UpdateViewFrames makes it tall enough for every row, and
    // the page scrolls instead.
    tbl_list->setScrollEnabled(false);
    tbl_list->setDataSource(this);
    tbl_list->setDelegate(this);

    platform::NotificationCenter::defaultCenter().addObserver(
        this, TokenNotifications::UpdateToken,
        [this](const platform::Notification &notification) { UpdateTokenNotificationMethod(notification); });

    // The order matters. fillPhotoAndStatus gives img_profile 4 px corners, and CropTheLabel then
    // replaces them with a circle of radius 40. Layout comes last, once the panels are filled.
    UpdateProfileData();
    CropTheLabel();
    view_pop_status->hide();
    layoutScreen();
}

void EditPersonalCardVC::UpdateProfileData()
{
    // Adds the header shadows and stores the returned views back into the outlets.
    view_header = assignShdowOpacity(1, QSizeF(0, 1), Qt::lightGray, 2, 0, Qt::transparent, 0, view_header);
    view_sub_header = assignShdowOpacity(1, QSizeF(1, 1), Qt::lightGray, 1, 0, Qt::transparent, 0, view_sub_header);

    const auto text = [this](const char *key) { return CardScreenParts::fieldText(personal_profile, QLatin1String(key)); };
    // The Nick Name field is txt_job_title and the Full Name field is txt_company_name;
    // SubmitClick reads them back under the same keys.
    txt_job_title->setText(text("nick_name"));
    txt_company_name->setText(text("full_name"));
    txt_mobile->setText(text("mobile"));
    txt_location->setText(text("location"));
    txt_email->setText(text("email"));

    const QJsonValue dialCode = personal_profile.value(QStringLiteral("dial_code"));
    // A dial code that reads as 0 leaves the code box empty and no region chosen. For example, 44
    // shows "+44", and its region is then looked up from the country list.
    if (platform::integerValue(dialCode) != 0) {
        str_dial_code = platform::describe(dialCode);
        getCounryCodeFromDialCode();
        txt_code->setText(QStringLiteral("+") + platform::describe(dialCode));
    } else {
        txt_code->setText(QString());
        str_selected_country_code = QStringLiteral("");
    }

    fillPhotoAndStatus();

    const QJsonValue hobbies = personal_profile.value(QStringLiteral("hobbies"));
    // Each hobby is kept as its text, in the order the backend gave.
    if (hobbies.isArray())
        for (const QJsonValue &hobby : hobbies.toArray())
            array_list << platform::describe(hobby);
    // Ids may come as numbers: kept as their decimal text, each once, so a loaded choice shows as
    // chosen, can be turned off, and is never sent twice.
    const QJsonValue genders = personal_profile.value(QStringLiteral("gender_interests"));
    if (genders.isArray())
        for (const QJsonValue &id : genders.toArray())
            if (const QString text = platform::describe(id); !array_selected_genders.contains(text))
                array_selected_genders << text;
    collection_genders->reloadData();

    // Any non-zero rel_status shows as married, because ChangeMarialStatus reduces it to 0 or 1.
    ChangeMarialStatus(int(platform::integerValue(personal_profile.value(QStringLiteral("rel_status")))));
    open_close_id = int(platform::integerValue(personal_profile.value(QStringLiteral("is_rel_open"))));
    setButtonImage(btn_open_close, open_close_id != 0 ? QStringLiteral("radio") : QStringLiteral("untick_grey"));

    // Clears any leftover phone-change flag, so the next viewWillAppear keeps the number just
    // loaded instead of one from an earlier change.
    if (appDel)
        appDel->str_verify_or_not = QStringLiteral("0");
    StoreManager::shared()->global_update_value = true;
    UpdateViewFrames();
}

void EditPersonalCardVC::fillPhotoAndStatus()
{
    // Gives all three images 4 px corners; img_profile gets its circle later from CropTheLabel.
    for (platform::ImageView *image : {img_profile, img_status, img_pop_status})
        roundCorners(image, 4.0);
    greyBorder(img_pop_status);
    greyBorder(txt_pop_status);

    const QString photo = CardScreenParts::fieldText(personal_profile, QStringLiteral("personal_image"));
    // With no stored photo the url is empty, and showIn is given kDummyFace to show in its place.
    m_savedPhoto.url = photo.isEmpty() ? QString() : imageURLFromBackendValue(photo);
    // No cropped photo is waiting to be sent after a fill, so a retry has nothing to upload.
    profile_img_data.reset();
    m_savedPhoto.showIn(img_profile, kDummyFace);

    const QString statusImage = CardScreenParts::fieldText(personal_profile, QStringLiteral("friendly_card"));
    // Records whether the backend holds a status image; the status pop-up code uses this later.
    m_statusImageOnBackend = !statusImage.isEmpty();
    // Any status image cropped earlier is dropped, so the pop-up starts from what is stored.
    data_pop_image.reset();
    if (m_statusImageOnBackend) {
        setImageViewURL(img_status, imageURLFromBackendValue(statusImage), kDummyFace);
        setImageViewURL(img_pop_status, imageURLFromBackendValue(statusImage), kDummyFace);
    } else {
        setImageViewImage(img_status, kDummyFace);
        setImageViewImage(img_pop_status, kDummyFace);
    }

    const QString status = CardScreenParts::fieldText(personal_profile, QStringLiteral("friendly_status"));
    showStatusText(status);
    // The same status text goes to the page and to the pop-up's editor.
    txt_pop_status->setPlainText(status);
}

void EditPersonalCardVC::getCounryCodeFromDialCode()
{
    StoreManager *store = StoreManager::shared();
    // With no country list yet, the lookup waits for the list request. CountryList_HTTPConnaction
    // calls back here only if the list then has entries, so an empty answer cannot start a loop.
    if (store->country_list.isEmpty()) {
        CountryList_HTTPConnaction();
        return;
    }
    // The whole list: where several countries share a dial code, the last of them wins.
    const qint64 dialCode = platform::integerValue(str_dial_code);
    for (const auto &country : std::as_const(store->country_list))
        if (platform::integerValue(country->phonecode) == dialCode)
            str_selected_country_code = country->iso;
}

void EditPersonalCardVC::CountryList_HTTPConnaction()
{
    // The callback checks the list again, because the request may finish without any countries.
    AccountForm::CountryList_HTTPConnaction(view(), [this] {
        if (!StoreManager::shared()->country_list.isEmpty())
            getCounryCodeFromDialCode();
    });
}

void EditPersonalCardVC::UpdateViewFrames()
{
    // Restacks the panels from top to bottom. For example, two hobbies make the table 2 ×
    // kHobbyRowHeight tall, the 40 px add bar sits right under it, the bottom panel follows the
    // middle one, and the content ends 10 px below the bottom panel.
    const int width = scrolling->widget()->width();
    const int panelWidth = width - 2 * kMargin;
    view_top->setGeometry(kMargin, kMargin, panelWidth, kTopHeight);

    // Reloaded before sizing so the rows shown match array_list.
    tbl_list->reloadData();
    tbl_list->setGeometry(0, 0, panelWidth, kHobbyRowHeight * int(array_list.size()));
    view_add_cell->setGeometry(0, tbl_list->y() + tbl_list->height(), panelWidth, kAddCellHeight);
    // Keeps the remove button 15 px from the right edge at any panel width.
    btn_remove_cell->move(panelWidth - 15 - btn_remove_cell->width(), btn_remove_cell->y());
    view_middle->setGeometry(kMargin, view_top->y() + view_top->height(), panelWidth,
                             view_add_cell->y() + view_add_cell->height());
    view_bottom->setGeometry(kMargin, view_middle->y() + view_middle->height(), panelWidth, view_bottom->height());
    scrolling->widget()->resize(width, view_bottom->y() + view_bottom->height() + kMargin);
}

void EditPersonalCardVC::CropTheLabel()
{
    // Only direct children of the top panel tagged kRoundTag are affected; here that is
    // img_profile. Each gets a radius of half its height: 40 for an 80 px image, which makes a
    // circle.
    for (QWidget *child : view_top->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (platform::tagOf(child) == kRoundTag)
            roundCorners(child, child->height() / 2.0);
}

void EditPersonalCardVC::viewWillAppear(bool animated)
{
    platform::ViewController::viewWillAppear(animated);
    StoreManager *store = StoreManager::shared();
    // Without an app delegate, or with the flag at "0", no phone change is pending and the mobile
    // counts as not newly verified.
    if (!appDel || appDel->str_verify_or_not == QLatin1String("0")) {
        btn_verify->setText(QStringLiteral("Change"));
        store->global_mobile_verify = false;
        return;
    }
    // Back from a phone change: the new number is verified and saved on the backend.
    store->global_mobile_verify = true;
    appDel->str_verify_or_not = QStringLiteral("0");
    store->global_update_value = true;
    btn_verify->setText(QStringLiteral("Change"));
    // The dial code, number and region all come from the values the phone-change screen left in
    // StoreManager.
    str_dial_code = store->change_dial_code;
    txt_code->setText(QStringLiteral("+") + store->change_dial_code);
    txt_mobile->setText(store->change_phone_no);
    str_selected_country_code = store->change_country_code;
}

// ---------------------------------------------------------------------------------------------
// The form

void EditPersonalCardVC::BackClick()
{
    popBack(this);
}

void EditPersonalCardVC::AddCellClick()
{
    // Editing in the hobby rows is ended first, so no row is still being typed in while the list
    // changes.
    CardEditorForm::endEditingIn(tbl_list);
    // "0" marks a new, empty row. The cell shows it blank, and Save refuses it until text is
    // entered.
    array_list << QStringLiteral("0");
    UpdateViewFrames();
}

void EditPersonalCardVC::RemoveCell(int row)
{
    CardEditorForm::endEditingIn(tbl_list);
    // A tag left over from an earlier layout that no longer names a row does nothing.
    if (row < 0 || row >= array_list.size())
        return;
    array_list.removeAt(row);
    UpdateViewFrames();
}

void EditPersonalCardVC::RemoveCellClick()
{
    CardEditorForm::endEditingIn(tbl_list);
    // Removes the last row, if there is one, and then hides its own button.
    if (!array_list.isEmpty())
        array_list.removeLast();
    btn_remove_cell->hide();
    UpdateViewFrames();
}

void EditPersonalCardVC::Single_Married_Click(int tag)
{
    ChangeMarialStatus(tag);
}

void EditPersonalCardVC::ChangeMarialStatus(int status)
{
    // Any non-zero status counts as married, so 2 gives 1 and the married radio is shown as
    // ticked.
    single_married_id = status != 0 ? 1 : 0;
    setButtonImage(btn_single, single_married_id ? QStringLiteral("untick_grey") : QStringLiteral("radio"));
    setButtonImage(btn_married, single_married_id ? QStringLiteral("radio") : QStringLiteral("untick_grey"));
}

void EditPersonalCardVC::Open_Close_Click()
{
    // Flips between 0 and 1, and the icon follows the new value.
    open_close_id = open_close_id != 0 ? 0 : 1;
    setButtonImage(btn_open_close, open_close_id ? QStringLiteral("radio") : QStringLiteral("untick_grey"));
}

void EditPersonalCardVC::SelectGender(int tag)
{
    // Pill tags are 1-based ids stored as text. Tapping the third pill adds "3", and tapping it
    // again removes every "3".
    const QString id = QString::number(tag);
    if (array_selected_genders.contains(id))
        array_selected_genders.removeAll(id);
    else
        array_selected_genders << id;
    collection_genders->reloadData();
}

void EditPersonalCardVC::VerifyMobileClick()
{
    const bool pushed = pushScene<ForgotVC>(this, [](platform::ViewController &forgot) {
        forgot.setProperty("str_type", QStringLiteral("changePhn")); // before its view loads: the mode is read there
    });
    // If the phone-change screen was not pushed, the mobile field keeps its focus.
    if (!pushed)
        return;
    txt_mobile->clearFocus();
}

void EditPersonalCardVC::SearchSelected_CountryIndexPath(const std::shared_ptr<CountryModel> &country)
{
    // Picking a country enables the mobile field and moves focus to it. The region is kept for the
    // number check and the dial code is kept for display.
    txt_mobile->setEnabled(true);
    txt_mobile->setFocus();
    txt_code->setText(QStringLiteral("+") + country->phonecode);
    str_selected_country_code = country->iso;
    str_dial_code = country->phonecode;
}

bool EditPersonalCardVC::textFieldShouldEndEditing(QLineEdit *textField)
{
    // The check's result is not used here; returning true lets editing end whatever the e-mail
    // holds.
    if (textField == txt_email)
        AccountForm::validateEmailWithString(txt_email->text(), txt_email, txt_email, nullptr);
    return true;
}

void EditPersonalCardVC::textFieldDidEndEditing(QLineEdit *textField)
{
    // Hobby fields are recognised by their mark and write their text back into array_list instead
    // of moving focus.
    if (textField->property("accessibilityValue").toString() == kHobbyMark) {
        // The row this field showed when it was laid out; a row removed meanwhile takes nothing.
        const int row = platform::tagOf(textField);
        if (row >= 0 && row < array_list.size())
            array_list[row] = textField->text();
        return;
    }
    // Focus moves from Full Name to Nick Name, then to Email, then to Location, where it is
    // released.
    if (textField == txt_company_name) {
        txt_job_title->setFocus();
    } else if (textField == txt_job_title) {
        txt_email->setFocus();
    } else if (textField == txt_email) {
        txt_location->setFocus();
    } else if (textField == txt_location) {
        txt_location->clearFocus();
    } else if (textField == txt_mobile) {
        StoreManager *store = StoreManager::shared();
        bool told = false;
        // A number valid for the chosen region shows Change. If it also differs from the loaded
        // number and no verification has happened, a toast asks for one.
        if (store->MobileNumberValidationDialCode(str_selected_country_code, txt_mobile->text(), &told)) {
            btn_verify->show();
            if (txt_mobile->text() != CardScreenParts::fieldText(personal_profile, QStringLiteral("mobile"))) {
                btn_verify->setText(QStringLiteral("Change"));
                if (!store->global_mobile_verify)
                    Toast::show(view(), QStringLiteral("Please verify phone number"), 0.1);
            }
        } else {
            btn_verify->show();
            btn_verify->setText(QStringLiteral("Change"));
            Toast::show(view(), QStringLiteral("Invalid mobile number"), 0.1);
            // An invalid number is cleared, so it cannot be sent by Save.
            txt_mobile->setText(QString());
        }
    }
}

void EditPersonalCardVC::SubmitClick()
{
    // Hobby editing is ended before array_list is checked and sent.
    CardEditorForm::endEditingIn(tbl_list);
    // Only these four fields are required; the mobile may be empty.
    for (QLineEdit *field : {txt_company_name, txt_job_title, txt_email, txt_location}) {
        if (field->text().isEmpty()) {
            Toast::show(view(), QStringLiteral("Please enter all fields"), 0.1);
            return;
        }
    }
    for (const QString &hobby : std::as_const(array_list)) {
        // A row still holding "0" was added and never filled in.
        if (hobby.isEmpty() || hobby == QLatin1String("0")) {
            Toast::show(view(), QStringLiteral("Please enter hobbies"), 0.1);
            return;
        }
    }
    const QJsonObject card{
        {QStringLiteral("full_name"), txt_company_name->text()},
        {QStringLiteral("nick_name"), txt_job_title->text()},
        {QStringLiteral("email"), txt_email->text()},
        {QStringLiteral("location"), txt_location->text()},
        // The backend names the personal number "business_mobile".
        {QStringLiteral("business_mobile"), txt_mobile->text()},
        {QStringLiteral("hobbies"), QJsonArray::fromStringList(array_list)},
        {QStringLiteral("gender_interests"), QJsonArray::fromStringList(array_selected_genders)},
        {QStringLiteral("rel_status"), QString::number(single_married_id)},
        {QStringLiteral("is_rel_open"), QString::number(open_close_id)},
    };
    // Kept so that a retry resends exactly this text.
    str_json = StoreManager::shared()->gettingJSONString_withDictionary(card);
    // The whole card travels as one JSON string inside a single "data" form field.
    ProfileUpdate_HTTPConnaction(FormBody::build({{QStringLiteral("data"), str_json}}));
}

void EditPersonalCardVC::ProfileUpdate_HTTPConnaction(const QString &body)
{
    // On success, the answer's message is shown and the screen closes. The retry tag lets
    // UpdateTokenNotificationMethod resend the same body.
    BackendCall::post(view(), QStringLiteral("updatePersonalProfile"), body)
        .label(kAnswerLabel)
        .retryTag(RetryTags::UpdateProfile)
        .overlay(BackendCall::OverlayHide::KeepWhileRefreshing)
        .onSuccess([this](const BackendAnswer &answer) {
            StoreManager::shared()->global_update_value = true;
            Toast::show(view(), answer.message, 1.0);
            popBack(this);
        })
        .start();
}

void EditPersonalCardVC::UpdateTokenNotificationMethod(const platform::Notification &notification)
{
    // The notification's object names the request to resend. The profile is rebuilt from str_json,
    // the photo from profile_img_data, and the status image is sent or deleted through sendStatus.
    const QString tag = notification.object.toString();
    if (tag == RetryTags::UpdateProfile)
        ProfileUpdate_HTTPConnaction(FormBody::build({{QStringLiteral("data"), str_json}}));
    else if (tag == RetryTags::UpdatePersonalCard)
        UpadteProfileAndCardImage_HTTPConnaction();
    else if (tag == RetryTags::UpdateStatusImage)
        sendStatus(false);
    else if (tag == RetryTags::DeleteStatusImage)
        sendStatus(true);
}

// ---------------------------------------------------------------------------------------------
// Hobby rows

int EditPersonalCardVC::numberOfRowsInSection(platform::TableView *, int)
{
    return int(array_list.size());
}

platform::TableViewCell *EditPersonalCardVC::cellForRowAtIndexPath(platform::TableView *tableView,
                                                                   const platform::IndexPath &indexPath)
{
    // If the table has no cell to reuse, a new one is made.
    auto *cell = qobject_cast<EditPersonalCell *>(tableView->dequeueReusableCellWithIdentifier(EditPersonalCell::kIdentifier));
    if (!cell)
        cell = new EditPersonalCell;
    // The "wired" property stops a reused cell from connecting its handlers a second time, which
    // would run each handler twice.
    if (!cell->property("wired").toBool()) {
        // Wired once per cell; the row it acts on is the tag it carries at the time.
        cell->setProperty("wired", true);
        cell->txt_name->setProperty("accessibilityValue", kHobbyMark);
        connect(cell->txt_name, &QLineEdit::editingFinished, this,
                [this, field = cell->txt_name] { textFieldDidEndEditing(field); });
        connect(cell->btn_delete, &QPushButton::clicked, this,
                [this, button = cell->btn_delete] { RemoveCell(platform::tagOf(button)); });
    }
    // Tags are set on every call, so a reused cell's handlers act on the row it shows now.
    platform::setTag(cell->txt_name, indexPath.row);
    platform::setTag(cell->btn_delete, indexPath.row);
    const QString hobby = array_list.value(indexPath.row);
    // The "0" placeholder of a new row is shown as an empty field.
    cell->txt_name->setText(hobby == QLatin1String("0") ? QString() : hobby);
    return cell;
}

double EditPersonalCardVC::heightForRowAtIndexPath(platform::TableView *, const platform::IndexPath &)
{
    return kHobbyRowHeight;
}

// ---------------------------------------------------------------------------------------------
// Gender pills

int EditPersonalCardVC::numberOfItemsInSection(platform::CollectionView *, int)
{
    return int(genders_list_array.size());
}

platform::CollectionViewCell *EditPersonalCardVC::cellForItemAtIndexPath(platform::CollectionView *collectionView,
                                                                         const platform::IndexPath &indexPath)
{
    // The factory registered in viewDidLoad makes GenderListCell objects, which the static_cast
    // relies on.
    auto *cell = static_cast<GenderListCell *>(
        collectionView->dequeueReusableCellWithReuseIdentifier(GenderListCell::kIdentifier, indexPath));
    const int item = indexPath.item();
    // Items are 0-based but ids are 1-based, so item 0 is selected when "1" is in the list.
    const bool selected = array_selected_genders.contains(QString::number(item + 1));
    cell->btn_gender->setText(genders_list_array.value(item));
    platform::setTag(cell->btn_gender, item + 1);
    platform::setBackgroundColor(cell->btn_gender, selected ? QColor(16, 123, 229) : QColor(Qt::white));
    QPalette palette = cell->btn_gender->palette();
    palette.setColor(QPalette::ButtonText, selected ? QColor(Qt::white) : QColor(Qt::darkGray));
    cell->btn_gender->setPalette(palette);
    return cell;
}

QSizeF EditPersonalCardVC::sizeForItemAtIndexPath(platform::CollectionView *collectionView, const platform::IndexPath &)
{
    // Three pills per row with zero spacing. For a 375 px page the grid is 335 wide, so each pill
    // is about 106.7 × 50.
    return QSizeF(collectionView->width() / 3.0 - 5, kPillHeight);
}

double EditPersonalCardVC::minimumInteritemSpacingForSectionAtIndex(platform::CollectionView *, int)
{
    return 0;
}

double EditPersonalCardVC::minimumLineSpacingForSectionAtIndex(platform::CollectionView *, int)
{
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The photo (the status pop-up is in EditPersonalCardVCStatus.cpp)

void EditPersonalCardVC::EditProfilePicClick()
{
    // The target is set before the picker opens, so the crop callbacks treat the image as the
    // photo.
    status_or_profile_id = kPhotoTarget;
    camera_click();
}

void EditPersonalCardVC::camera_click()
{
    m_imagePick->camera_click();
}

void EditPersonalCardVC::pictureCropped(const QImage &image)
{
    if (status_or_profile_id == kPhotoTarget) {
        profile_img_data = image;
        // The new photo is shown at once and uploaded straight away; there is no separate save
        // step for it.
        showPicture(img_profile, image);
        UpadteProfileAndCardImage_HTTPConnaction();
    } else {
        // A status image goes only to the pop-up, with its remove button shown; nothing is sent
        // from here.
        btn_pop_remove->show();
        data_pop_image = image;
        img_pop_status->setImage(QPixmap::fromImage(image));
    }
}

void EditPersonalCardVC::cropCancelled()
{
    if (status_or_profile_id == kPhotoTarget) {
        // Nothing was sent: the photo shown is the one the backend still has.
        profile_img_data.reset();
        m_savedPhoto.showIn(img_profile, kDummyFace);
    }
}

void EditPersonalCardVC::UpadteProfileAndCardImage_HTTPConnaction()
{
    // With no cropped photo there is nothing to send. This also covers a retry that arrives after
    // a failure has reset it.
    if (!profile_img_data)
        return;
    // The captured copy lets the success handler record exactly the uploaded image, even if a
    // later crop replaces profile_img_data.
    const QImage photo = *profile_img_data;
    uploadCroppedPicture(
        view(), QStringLiteral("updatePersonalImage"), RetryTags::UpdatePersonalCard, photo,
        [this, photo](const BackendAnswer &answer) {
            // Becomes the saved photo, so a later cancelled crop shows this picture instead of the
            // old one.
            m_savedPhoto.picture = photo;
            // The own card and the photo caches take the new path at once, before the card is fetched again.
            StoreManager *store = StoreManager::shared();
            const QString path = platform::describe(answer.data.toObject().value(QStringLiteral("personal_image")));
            // The path is applied only if the answer has a non-empty personal_image.
            if (answer.data.toObject().contains(QStringLiteral("personal_image")) && !path.isEmpty()) {
                if (store->global_Personal_profile)
                    store->global_Personal_profile->insert(QStringLiteral("personal_image"), path);
                CardScreenParts::cacheOwnPhoto(QStringLiteral("personal_image"), path, imageURLFromBackendValue(path),
                                               store->global_personal_image, QStringLiteral("UserPersonalImage"));
            }
        },
        [this] {
            // After a failed upload, the photo shown goes back to the one the backend still has.
            profile_img_data.reset();
            m_savedPhoto.showIn(img_profile, kDummyFace);
        });
}
