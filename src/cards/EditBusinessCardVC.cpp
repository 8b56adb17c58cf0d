/*
 * Edits the signed-in user's business card: a photo, six fields with a dial-code box, a table of
 * work-experience rows, and a card image, all stacked on one scrolling page. loadView builds the
 * widgets and viewDidLoad fills them from StoreManager's global_Business_profile. The experience
 * rows live in array_list, the table reads from it, and each cell field writes back to it when
 * editing ends. Save checks the fields and posts them as JSON. Each picture is uploaded as soon as
 * it is cropped, and action_id records which picture is being picked. A token-update notification
 * carrying a retry tag re-runs the matching request, so str_json and the picked images are kept
 * for those retries.
 */
#include "cards/EditBusinessCardVC.h"

#include "core/ui/AccountForm.h"
#include "core/ui/SearchVC.h"
#include "cards/CardEditorForm.h"
#include "cards/CardImagePick.h"
#include "cards/CardScreenParts.h"
#include "cards/EditCompanyCell.h"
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
#include "platform/services/PhoneNumberUtil.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Toast.h"
#include "platform/ui/View.h"

#include <QEvent>
#include <QLabel>
#include <QPalette>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

using namespace CardEditorForm;
using CardScreenParts::fieldText;
using platform::Toast;

namespace {

constexpr int kMargin = 10;
// The tag marks the subviews of view_top that CropTheLabel rounds into pills.
constexpr int kRoundTag = 786;
constexpr int kPhotoSize = 90;
constexpr int kFieldsTop = 120;
constexpr int kFieldRow = CardEditorForm::kCaptionHeight + CardEditorForm::kFieldHeight + 10;
// The height covers six field rows (name, email, designation, phone, location, company) plus 30
// for the Work Experience title under them.
constexpr int kTopHeight = kFieldsTop + 6 * kFieldRow + 30;
constexpr int kCodeWidth = 70;
constexpr int kCardImageHeight = 190;
// The height covers the 34 above the card image, the image itself, and 50 for the button row below
// it.
constexpr int kBottomHeight = 34 + kCardImageHeight + 50;
constexpr double kSuccessToastDelay = 1.0;

const QString kLogLabel = QStringLiteral("Login Response Dict :%@");

} // namespace

EditBusinessCardVC::EditBusinessCardVC() = default;

EditBusinessCardVC::~EditBusinessCardVC() = default;

void EditBusinessCardVC::loadView()
{
    platform::ViewController::loadView();
    QWidget *root = view();
    // The width is at least 375 before the view has had a real size; placeViews lays everything
    // out again on each resize.
    const int width = qMax(root->width(), 375);
    const int panelWidth = width - 2 * kMargin;

    QPushButton *back = nullptr;
    view_header = ScreenChrome::makeHeader(root, QStringLiteral("Edit Business Card"), &back);
    connect(back, &QPushButton::clicked, this, [this, back] { BackClick(back); });
    view_sub_header = ScreenChrome::makeSubHeader(root);
    QPushButton *save = ScreenChrome::subHeaderButton(view_sub_header, QStringLiteral("Save"), QStringLiteral("btn_submit"));
    save->setFocusPolicy(Qt::NoFocus);
    connect(save, &QPushButton::clicked, this, [this, save] { SubmitClick(save); });

    scrolling = makeScrollingPage(root, width);
    // m_content is the scrolling page's widget, and placeViews sets its height from the stacked
    // panels.
    m_content = scrolling->widget();

    // The photo and the card's fields, in the order the focus goes through them.
    view_top = ScreenChrome::makePanel(m_content, QStringLiteral("view_top"));
    view_top->setGeometry(kMargin, kMargin, panelWidth, kTopHeight);
    img_profile = new platform::ImageView(view_top);
    img_profile->setObjectName(QStringLiteral("img_profile"));
    img_profile->setContentMode(platform::ImageView::ScaleAspectFill);
    img_profile->setGeometry(15, 15, kPhotoSize, kPhotoSize);
    img_profile->setCursor(Qt::PointingHandCursor);
    auto *photoTap = new platform::TapGestureRecognizer;
    photoTap->addTarget(this, [this](platform::GestureRecognizer *recognizer) { EditProfilePicClick(recognizer); });
    platform::addGestureRecognizer(img_profile, photoTap);
    makeCaption(view_top, QStringLiteral("photoCaption"), QStringLiteral("Business Photo"), QRect(120, 30, panelWidth - 135, kCaptionHeight));
    QPushButton *changePhoto = makeTextButton(view_top, QStringLiteral("Change Photo"), QStringLiteral("btn_change_photo"),
                                              QRect(120, 54, 130, 30));
    // A pill: its layer (rounded by CropTheLabel) carries the colour.
    platform::layerOf(changePhoto).backgroundColor = QColor(QLatin1String(ScreenChrome::kAccent));
    QPalette pillText = changePhoto->palette();
    pillText.setColor(QPalette::ButtonText, Qt::white);
    changePhoto->setPalette(pillText);
    platform::setTag(changePhoto, kRoundTag);
    connect(changePhoto, &QPushButton::clicked, this, [this, changePhoto] { EditProfilePicClick(changePhoto); });

    const int fieldWidth = panelWidth - 30;
    int y = kFieldsTop;
    // The lambda captures y by reference and advances it one row per call, so the order of the
    // calls below is the order on screen.
    const auto fieldRow = [&](const QString &name, const QString &caption, const QString &placeholder) {
        makeCaption(view_top, name + QStringLiteral("_caption"), caption, QRect(15, y, fieldWidth, kCaptionHeight));
        QLineEdit *field = makeField(view_top, name, placeholder, QRect(15, y + kCaptionHeight, fieldWidth, kFieldHeight));
        y += kFieldRow;
        return field;
    };
    txt_professional_name = fieldRow(QStringLiteral("txt_professional_name"), QStringLiteral("Professional Name"),
                                     QStringLiteral("Professional Name"));
    txt_email = fieldRow(QStringLiteral("txt_email"), QStringLiteral("Business Email"), QStringLiteral("Email ID"));
    txt_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    txt_job_title = fieldRow(QStringLiteral("txt_job_title"), QStringLiteral("Designation"), QStringLiteral("Designation"));
    txt_mobile = fieldRow(QStringLiteral("txt_mobile"), QStringLiteral("Business Phone"), QStringLiteral("Mobile Number"));
    txt_mobile->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // The phone field is narrowed and moved right, so the code box fits on the same row to its
    // left.
    txt_mobile->setGeometry(15 + kCodeWidth + 8, txt_mobile->y(), fieldWidth - kCodeWidth - 8, kFieldHeight);
    txt_code = makeField(view_top, QStringLiteral("txt_code"), QStringLiteral("Code"),
                         QRect(15, txt_mobile->y(), kCodeWidth, kFieldHeight));
    txt_code->setAlignment(Qt::AlignCenter);
    // The code box can't be typed in; a button laid over the same rectangle opens the country
    // search instead.
    txt_code->setReadOnly(true);
    txt_code->setFocusPolicy(Qt::NoFocus);
    QPushButton *codeButton = makeTextButton(view_top, QString(), QStringLiteral("btn_code"), txt_code->geometry());
    connect(codeButton, &QPushButton::clicked, this, [this, codeButton] { Country_Code_Click(codeButton); });
    txt_location = fieldRow(QStringLiteral("txt_location"), QStringLiteral("Business Location"), QStringLiteral("Location"));
    txt_company_name = fieldRow(QStringLiteral("txt_company_name"), QStringLiteral("Company"), QStringLiteral("Company Name"));
    QLabel *experienceTitle = ScreenChrome::makeLabel(view_top, QStringLiteral("experienceTitle"), 12, true);
    experienceTitle->setText(QStringLiteral("Work Experience"));
    experienceTitle->setGeometry(15, y, fieldWidth, 24);

    // The experience rows and the bar that adds one.
    view_middle = ScreenChrome::makePanel(m_content, QStringLiteral("view_middle"));
    view_middle->setGeometry(kMargin, 0, panelWidth, kAddCellHeight);
    tbl_list = new platform::TableView(view_middle);
    tbl_list->setObjectName(QStringLiteral("tbl_list"));
    tbl_list->setFrameShape(QFrame::NoFrame);
    // The table starts with no height; placeViews sizes it to its rows.
    tbl_list->setGeometry(0, 0, panelWidth, 0);
    view_add_cell = new QWidget(view_middle);
    view_add_cell->setObjectName(QStringLiteral("view_add_cell"));
    QPushButton *addCell = makeTextButton(view_add_cell, QStringLiteral("+ Add Experience"), QStringLiteral("btn_add_cell"),
                                          QRect(10, 5, 160, 30));
    connect(addCell, &QPushButton::clicked, this, [this, addCell] { AddCellClick(addCell); });
    btn_remove_cell = makeTextButton(view_add_cell, QStringLiteral("Remove Last"), QStringLiteral("btn_remove_cell"),
                                     QRect(panelWidth - 130, 5, 120, 30), true);
    // The lambda reads btn_remove_cell when clicked, and the member is set by then.
    connect(btn_remove_cell, &QPushButton::clicked, this, [this] { RemoveCellClick(btn_remove_cell); });

    // The photographed card.
    view_bottom = ScreenChrome::makePanel(m_content, QStringLiteral("view_bottom"));
    view_bottom->setGeometry(kMargin, 0, panelWidth, kBottomHeight);
    QLabel *cardTitle = ScreenChrome::makeLabel(view_bottom, QStringLiteral("cardImageTitle"), 12, true);
    cardTitle->setText(QStringLiteral("Business Card Image"));
    cardTitle->setGeometry(15, 5, fieldWidth, 24);
    img_id_card = new platform::ImageView(view_bottom);
    img_id_card->setObjectName(QStringLiteral("img_id_card"));
    img_id_card->setContentMode(platform::ImageView::ScaleAspectFit);
    img_id_card->setGeometry(15, 34, fieldWidth, kCardImageHeight);
    img_id_card->setCursor(Qt::PointingHandCursor);
    auto *cardTap = new platform::TapGestureRecognizer;
    cardTap->addTarget(this, [this](platform::GestureRecognizer *recognizer) { EditBusinessCardClick(recognizer); });
    platform::addGestureRecognizer(img_id_card, cardTap);
    // The add and delete buttons share one rectangle; showCardButtons keeps just one of them
    // visible.
    const QRect cardButton(15, 34 + kCardImageHeight + 10, 180, 30);
    btn_add_photo = makeTextButton(view_bottom, QStringLiteral("Add Card Image"), QStringLiteral("btn_add_photo"), cardButton);
    connect(btn_add_photo, &QPushButton::clicked, this, [this] { EditBusinessCardClick(btn_add_photo); });
    btn_delete = makeTextButton(view_bottom, QStringLiteral("Delete Card Image"), QStringLiteral("btn_delete"), cardButton, true);
    connect(btn_delete, &QPushButton::clicked, this, [this] { DeleteCardClick(btn_delete); });

    // txt_code is left out because it never gets focus to end editing.
    for (QLineEdit *field : {txt_professional_name, txt_email, txt_job_title, txt_mobile, txt_location, txt_company_name})
        watchEditing(field);
    // CardImagePick reports a cropped picture or a cancelled pick back here, and action_id decides
    // which picture it was.
    m_imagePick = new CardImagePick(this, [this](const QImage &image) { pictureCropped(image); }, [this] { cropCancelled(); });
    // The filter re-places the stacked views whenever the root view is resized.
    root->installEventFilter(this);
}

// The end of a field's editing: Return, or the focus leaving it.
void EditBusinessCardVC::watchEditing(QLineEdit *field)
{
    // The return value of textFieldShouldEndEditing is ignored: both checks run every time editing
    // finishes.
    connect(field, &QLineEdit::editingFinished, this, [this, field] {
        textFieldShouldEndEditing(field);
        textFieldDidEndEditing(field);
    });
}

void EditBusinessCardVC::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    // array_list is emptied here because UpdateProfileData only appends rows to it.
    array_list = QJsonArray();
    // Without a stored business profile, an empty object leaves every field blank.
    business_profile = StoreManager::shared()->global_Business_profile.value_or(QJsonObject());

    btn_remove_cell->hide();
    action_id = 0;
    tbl_list->setScrollEnabled(false); // the page scrolls instead
    tbl_list->setDataSource(this);
    tbl_list->setDelegate(this);

    // Retries of the three requests arrive through this notification, keyed by retry tag.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, TokenNotifications::UpdateToken,
        [this](const platform::Notification &notification) { UpdateTokenNotificationMethod(notification); });

    platform::Layer &card = platform::layerOf(img_id_card);
    card.masksToBounds = true;
    card.cornerRadius = 4.0;
    card.borderColor = Qt::lightGray;
    card.borderWidth = 1.0;
    platform::applyLayer(img_id_card);
    platform::Layer &photo = platform::layerOf(img_profile);
    photo.masksToBounds = true;
    photo.cornerRadius = 4.0;
    platform::applyLayer(img_profile);

    // CropTheLabel runs after the widgets have their sizes, because it takes each pill's radius
    // from its height.
    UpdateProfileData();
    CropTheLabel();
}

void EditBusinessCardVC::UpdateProfileData()
{
    // assignShdowOpacity returns the view, which is stored back in place.
    view_header = assignShdowOpacity(1.0, QSizeF(0, 1.0), Qt::lightGray, 2.0, 0, Qt::transparent, 0, view_header);
    view_sub_header = assignShdowOpacity(1.0, QSizeF(1.0, 1.0), Qt::lightGray, 1.0, 0, Qt::transparent, 0, view_sub_header);

    const QString professionalName = fieldText(business_profile, QStringLiteral("professional_name"));
    // An empty professional name falls back to the profile's full_name.
    txt_professional_name->setText(!professionalName.isEmpty() ? professionalName
                                                               : fieldText(business_profile, QStringLiteral("full_name")));
    txt_job_title->setText(fieldText(business_profile, QStringLiteral("designation")));
    txt_company_name->setText(fieldText(business_profile, QStringLiteral("company_name")));
    txt_mobile->setText(fieldText(business_profile, QStringLiteral("business_mobile")));
    txt_location->setText(fieldText(business_profile, QStringLiteral("business_location")));
    txt_email->setText(fieldText(business_profile, QStringLiteral("business_email")));

    // No dial code yet: the box stays empty (never a bare "+"), and the number waits for a country.
    str_dial_code = fieldText(business_profile, QStringLiteral("business_dial_code"));
    txt_code->setText(str_dial_code.isEmpty() ? QString() : QStringLiteral("+%1").arg(str_dial_code));
    // The phone field stays disabled until a dial code exists, whether from the profile or from
    // the country search.
    txt_mobile->setEnabled(!str_dial_code.isEmpty());

    const QString photo = fieldText(business_profile, QStringLiteral("business_image"));
    // An absent photo leaves the URL empty, and showIn then draws kDummyFace.
    m_savedPhoto.url = photo.isEmpty() ? QString() : imageURLFromBackendValue(photo);
    m_savedPhoto.showIn(img_profile, CardScreenParts::kDummyFace);

    // Durations may come as numbers; the rows hold texts, as the editor writes them.
    for (const QJsonValue &value : business_profile.value(QStringLiteral("experience")).toArray()) {
        QJsonObject row = value.toObject();
        const QJsonValue duration = row.value(QStringLiteral("duration"));
        if (duration.isDouble())
            row.insert(QStringLiteral("duration"), platform::describe(duration));
        array_list.append(row);
    }

    const QString card = fieldText(business_profile, QStringLiteral("business_card"));
    m_savedCard.url = card.isEmpty() ? QString() : imageURLFromBackendValue(card);
    showSavedCard();

    UpdateViewFrames();
}

void EditBusinessCardVC::showSavedCard()
{
    // The card image also shows the placeholder when there is none, and the add and delete buttons
    // follow.
    m_savedCard.showIn(img_id_card, kCardPlaceholder);
    showCardButtons(m_savedCard.exists());
}

void EditBusinessCardVC::showCardButtons(bool cardExists)
{
    // Exactly one of the two buttons is visible, since they occupy the same spot.
    btn_add_photo->setHidden(cardExists);
    btn_delete->setHidden(!cardExists);
}

void EditBusinessCardVC::CropTheLabel()
{
    // Only direct children of view_top carrying kRoundTag are rounded. With a radius of half the
    // height, the 30-high Change Photo button gets radius 15.
    for (QObject *child : view_top->children()) {
        auto *subview = qobject_cast<QWidget *>(child);
        if (!subview || platform::tagOf(subview) != kRoundTag)
            continue;
        platform::Layer &layer = platform::layerOf(subview);
        layer.cornerRadius = subview->height() / 2.0;
        layer.masksToBounds = true;
        platform::applyLayer(subview);
    }
}

void EditBusinessCardVC::UpdateViewFrames()
{
    // Editing is ended first, so a cell being edited commits its text to array_list before the
    // cells are rebuilt from it.
    endEditingIn(tbl_list);
    tbl_list->reloadData();
    placeViews();
}

// The page as a vertical stack: the fields, the rows with the add bar under them, the card image.
void EditBusinessCardVC::placeViews()
{
    QWidget *root = view();
    const int width = root->width();
    const int panelWidth = width - 2 * kMargin;
    // placeBars gives the rectangle left under the header and sub-header, and the scrolling page
    // fills it.
    scrolling->setGeometry(ScreenChrome::placeBars(root, view_header, view_sub_header));

    view_top->setGeometry(kMargin, kMargin, panelWidth, kTopHeight);
    // The table doesn't scroll, so it is made tall enough for every row: three rows give 3 ×
    // kRowHeight.
    tbl_list->setGeometry(0, 0, panelWidth, qRound(kRowHeight * array_list.size()));
    view_add_cell->setGeometry(0, tbl_list->y() + tbl_list->height(), panelWidth, kAddCellHeight);
    view_middle->setGeometry(kMargin, view_top->y() + view_top->height() + kMargin, panelWidth,
                             view_add_cell->y() + view_add_cell->height());
    view_bottom->move(kMargin, view_middle->y() + view_middle->height() + kMargin);
    // The content height runs to the card panel's bottom plus the margin, which sets how far the
    // page scrolls.
    m_content->resize(width, view_bottom->y() + view_bottom->height() + kMargin);
}

bool EditBusinessCardVC::eventFilter(QObject *watched, QEvent *event)
{
    // Resizes are only acted on once the view is loaded.
    if (isViewLoaded() && watched == view() && event->type() == QEvent::Resize)
        placeViews();
    return platform::ViewController::eventFilter(watched, event);
}

void EditBusinessCardVC::BackClick(QObject *sender)
{
    Q_UNUSED(sender)
    popBack(this);
}

void EditBusinessCardVC::EditProfilePicClick(QObject *sender)
{
    Q_UNUSED(sender)
    action_id = 0;
    camera_click();
}

void EditBusinessCardVC::EditBusinessCardClick(QObject *sender)
{
    Q_UNUSED(sender)
    action_id = 1;
    camera_click();
}

void EditBusinessCardVC::camera_click()
{
    m_imagePick->camera_click();
}

void EditBusinessCardVC::pictureCropped(const QImage &image)
{
    if (action_id == 1) {
        id_card_data = image;
        showPicture(img_id_card, image);
    } else {
        profile_img_data = image;
        showPicture(img_profile, image);
    }
    // The picture is uploaded right after cropping, not when Save is pressed.
    UpadteProfileAndCardImage_HTTPConnaction();
}

// The picture the backend has stays (the one shown before the pick), with its buttons.
void EditBusinessCardVC::cropCancelled()
{
    if (action_id == 1) {
        id_card_data = QImage();
        showSavedCard();
    } else {
        profile_img_data = QImage();
        m_savedPhoto.showIn(img_profile, CardScreenParts::kDummyFace);
    }
}

void EditBusinessCardVC::Country_Code_Click(QObject *sender)
{
    Q_UNUSED(sender)
    pushScene<SearchVC>(this, [this](SearchVC &search) { search.setDelegates(this); });
}

void EditBusinessCardVC::SearchSelected_CountryIndexPath(const std::shared_ptr<CountryModel> &country)
{
    // A missing country changes nothing.
    if (!country)
        return;
    txt_mobile->setEnabled(true);
    txt_mobile->setFocus();
    txt_code->setText(QStringLiteral("+%1").arg(country->phonecode));
    str_dial_code = country->phonecode;
    // The ISO code is kept for phoneRegion, where it takes priority over the dial code.
    str_country_code = country->iso;
}

void EditBusinessCardVC::AddCellClick(QObject *sender)
{
    Q_UNUSED(sender)
    endEditingIn(tbl_list);
    // A new row takes the current designation. Its "0" duration shows as empty (see
    // cellForRowAtIndexPath), and Save refuses it until years are typed.
    array_list.append(QJsonObject{{QStringLiteral("company_name"), QStringLiteral("")},
                                  {QStringLiteral("designation"), txt_job_title->text()},
                                  {QStringLiteral("duration"), QStringLiteral("0")}});
    UpdateViewFrames();
}

void EditBusinessCardVC::RemoveCellClick(QObject *sender)
{
    Q_UNUSED(sender)
    endEditingIn(tbl_list);
    // Removing from an empty list does nothing.
    if (!array_list.isEmpty())
        array_list.removeLast();
    btn_remove_cell->hide();
    UpdateViewFrames();
}

void EditBusinessCardVC::RemoveCell(QObject *sender)
{
    auto *button = qobject_cast<QWidget *>(sender);
    if (!button)
        return;
    // A row being edited keeps what was typed before the rows move.
    endEditingIn(tbl_list);
    // The tag holds the row index that cellForRowAtIndexPath set. An index outside the list is
    // ignored, because rows may have been removed since.
    const int row = platform::tagOf(button);
    if (row < 0 || row >= array_list.size())
        return;
    array_list.removeAt(row);
    UpdateViewFrames();
}

bool EditBusinessCardVC::textFieldShouldEndEditing(QLineEdit *textField)
{
    // Only the email field is checked here, and the answer is always true.
    if (textField == txt_email)
        validateEmailWithString(textField->text(), textField);
    return true;
}

bool EditBusinessCardVC::validateEmailWithString(const QString &checkString, QLineEdit *textFields)
{
    // AccountForm does the check against txt_email, with nothing extra to do afterwards.
    return AccountForm::validateEmailWithString(checkString, textFields, txt_email, [] {});
}

QString EditBusinessCardVC::phoneRegion() const
{
    if (!str_country_code.isEmpty())
        return str_country_code;
    // The dial code the card came with: its main region (the numbering plan is the same for all).
    const qint64 code = platform::integerValue(QJsonValue(str_dial_code));
    // Dial codes outside 1–999 give no region; for example "44" asks PhoneNumberUtil for country
    // code 44.
    return code > 0 && code < 1000 ? platform::PhoneNumberUtil::regionCodeForCountryCode(int(code)) : QString();
}

void EditBusinessCardVC::textFieldDidEndEditing(QLineEdit *textField)
{
    // The identifier tells experience-cell fields apart from the fields at the top of the page.
    const QString identifier = EditCompanyCell::identifierOf(textField);
    const int row = platform::tagOf(textField);
    if (identifier == EditCompanyCell::kCompanyIdentifier || identifier == EditCompanyCell::kExperienceIdentifier) {
        // A row removed meanwhile has nothing left to change.
        if (row < 0 || row >= array_list.size())
            return;
        QJsonObject entry = array_list.at(row).toObject();
        if (identifier == EditCompanyCell::kCompanyIdentifier) {
            entry.insert(QStringLiteral("company_name"), textField->text());
        } else {
            // A duration whose integer value is 0 is stored as "": "5" stays "5", while "0"
            // becomes "" and blocks Save.
            const bool hasYears = platform::integerValue(QJsonValue(textField->text())) != 0;
            entry.insert(QStringLiteral("duration"), hasYears ? textField->text() : QStringLiteral(""));
        }
        array_list.replace(row, entry);
        // Only this row: the others keep their cells, and the field that has the focus keeps it.
        tbl_list->reloadRowsAtIndexPaths({platform::IndexPath::forRow(row)});
        return;
    }
    // The focus moves on from a field that still has it (Return); a field the user clicked into
    // keeps it, and no chain runs from the fields it passes on the way.
    const bool moveOn = textField->hasFocus();
    if (textField == txt_mobile) {
        bool told = false;
        // The check sets told when it has already shown its own message.
        if (StoreManager::shared()->MobileNumberValidationDialCode(phoneRegion(), txt_mobile->text(), &told)) {
            if (moveOn)
                txt_location->setFocus();
        } else {
            // One refusal, one toast: the check may have said it already.
            if (!told)
                Toast::show(view(), QStringLiteral("Invalid mobile number"), 0.1);
            // An invalid number is cleared, so Save then reports a missing field.
            txt_mobile->setText(QString());
        }
    }
    if (!moveOn)
        return;
    // With focus moving on, the chain runs name → email → designation → phone → location →
    // company, and the company field just gives up focus. The phone field moves on only when its
    // number is valid.
    if (textField == txt_location)
        txt_company_name->setFocus();
    else if (textField == txt_email)
        txt_job_title->setFocus();
    else if (textField == txt_job_title)
        txt_mobile->setFocus();
    else if (textField == txt_professional_name)
        txt_email->setFocus();
    else if (textField == txt_company_name)
        txt_company_name->clearFocus();
}

void EditBusinessCardVC::SubmitClick(QObject *sender)
{
    Q_UNUSED(sender)
    endEditingIn(tbl_list);
    // refuse returns nothing, so each "return refuse(...)" shows the toast and ends the save.
    const auto refuse = [this](const QString &text) { Toast::show(view(), text, 0.1); };
    // All seven boxes must have text, including the dial-code box.
    for (QLineEdit *field : {txt_company_name, txt_email, txt_mobile, txt_location, txt_job_title, txt_professional_name, txt_code}) {
        if (field->text().isEmpty())
            return refuse(QStringLiteral("Please enter all fields"));
    }
    // A code box showing a bare "+" holds no dial code.
    if (str_dial_code.isEmpty())
        return refuse(QStringLiteral("Please enter all fields"));
    for (const QJsonValue &value : std::as_const(array_list)) {
        const QJsonObject row = value.toObject();
        const QString years = fieldText(row, QStringLiteral("duration"));
        // When a row lacks a company or a duration, a duration whose integer value is 0 gets the
        // zero-experience message; any other gets the general one.
        if (fieldText(row, QStringLiteral("company_name")).isEmpty() || years.isEmpty()) {
            if (platform::integerValue(QJsonValue(years)) == 0)
                return refuse(QStringLiteral("0 experience is not valid"));
            return refuse(QStringLiteral("Please enter company name and experience"));
        }
    }
    // The pictures aren't part of this body; they were already uploaded when cropped.
    const QJsonObject profile{
        {QStringLiteral("professional_name"), txt_professional_name->text()},
        {QStringLiteral("business_email"), txt_email->text()},
        {QStringLiteral("designation"), txt_job_title->text()},
        {QStringLiteral("business_mobile"), txt_mobile->text()},
        {QStringLiteral("business_location"), txt_location->text()},
        {QStringLiteral("company_name"), txt_company_name->text()},
        {QStringLiteral("experience"), array_list},
        {QStringLiteral("business_dial_code"), str_dial_code},
    };
    // The JSON is kept in str_json, so a retry re-sends the same body.
    str_json = StoreManager::shared()->gettingJSONString_withDictionary(profile);
    ProfileUpdate_HTTPConnaction(FormBody::build({{QStringLiteral("data"), str_json}}));
}

void EditBusinessCardVC::DeleteCardClick(QObject *sender)
{
    Q_UNUSED(sender)
    DeleteCard_HTTPConnaction(QStringLiteral(""));
}

void EditBusinessCardVC::ProfileUpdate_HTTPConnaction(const QString &body)
{
    BackendCall::post(view(), QStringLiteral("updateBusinessProfile"), body)
        .label(kLogLabel)
        .retryTag(RetryTags::UpdateProfile)
        .overlay(BackendCall::OverlayHide::KeepWhileRefreshing)
        .onSuccess([this](const BackendAnswer &answer) {
            // On success the shared global_update_value flag is raised, the backend's message is
            // shown, and the screen closes.
            StoreManager::shared()->global_update_value = true;
            Toast::show(view(), answer.message, kSuccessToastDelay);
            popBack(this);
        })
        .start();
}

void EditBusinessCardVC::UpadteProfileAndCardImage_HTTPConnaction()
{
    const bool forCard = action_id == 1;
    // The image is taken when the call is made; a retry reads the member again using the current
    // action_id.
    const QImage image = forCard ? id_card_data : profile_img_data;
    uploadCroppedPicture(
        view(), forCard ? QStringLiteral("updateBusinessCard") : QStringLiteral("updateBusinessImage"),
        RetryTags::UpdateProfileCard, image,
        [this, forCard, image](const BackendAnswer &) {
            (forCard ? m_savedCard : m_savedPhoto).picture = image;
            if (forCard)
                showCardButtons(true);
        },
        [this, forCard] {
            // The picture the backend still has comes back, with its buttons.
            if (forCard) {
                id_card_data = QImage();
                showSavedCard();
            } else {
                profile_img_data = QImage();
                m_savedPhoto.showIn(img_profile, CardScreenParts::kDummyFace);
            }
        });
}

void EditBusinessCardVC::DeleteCard_HTTPConnaction(const QString &body)
{
    BackendCall::post(view(), QStringLiteral("deleteBusinessCard"), body)
        .label(kLogLabel)
        .retryTag(RetryTags::DeleteCard)
        .overlay(BackendCall::OverlayHide::KeepWhileRefreshing)
        .onSuccess([this](const BackendAnswer &answer) {
            StoreManager::shared()->global_update_value = true;
            Toast::show(view(), answer.message, kSuccessToastDelay);
            id_card_data = QImage();
            // The saved card is reset to an empty SavedPicture, so a later cancel shows the
            // placeholder and the add button.
            m_savedCard = SavedPicture();
            setImageViewImage(img_id_card, QString());
            showCardButtons(false);
        })
        .start();
}

void EditBusinessCardVC::UpdateTokenNotificationMethod(const platform::Notification &notification)
{
    // The notification's object carries the retry tag of the request to re-run.
    const QString tag = notification.object.toString();
    if (tag == RetryTags::UpdateProfile)
        ProfileUpdate_HTTPConnaction(FormBody::build({{QStringLiteral("data"), str_json}}));
    else if (tag == RetryTags::UpdateProfileCard)
        UpadteProfileAndCardImage_HTTPConnaction();
    else if (tag == RetryTags::DeleteCard)
        DeleteCard_HTTPConnaction(QStringLiteral(""));
}

int EditBusinessCardVC::numberOfRowsInSection(platform::TableView *, int)
{
    // The table's row count is the number of experience entries.
    return array_list.size();
}

platform::TableViewCell *EditBusinessCardVC::cellForRowAtIndexPath(platform::TableView *tableView,
                                                                  const platform::IndexPath &indexPath)
{
    // A reused cell keeps the connections it got when it was made, so only a new cell is wired up
    // here.
    auto *cell = qobject_cast<EditCompanyCell *>(tableView->dequeueReusableCellWithIdentifier(EditCompanyCell::kIdentifier));
    if (!cell) {
        cell = new EditCompanyCell;
        // Connected once, when the row is made: the row it stands for is read from the tags.
        watchEditing(cell->txt_name);
        watchEditing(cell->txt_experience);
        connect(cell->btn_delete, &QPushButton::clicked, this, [this, cell] { RemoveCell(cell->btn_delete); });
    }
    const QJsonObject entry = array_list.at(indexPath.row).toObject();
    // The tags are refreshed each time a cell is filled, so the shared handlers find the row it
    // now shows.
    for (QWidget *control : {static_cast<QWidget *>(cell->txt_name), static_cast<QWidget *>(cell->txt_experience),
                             static_cast<QWidget *>(cell->btn_delete)})
        platform::setTag(control, indexPath.row);
    cell->txt_name->setText(fieldText(entry, QStringLiteral("company_name")));
    const QString years = fieldText(entry, QStringLiteral("duration"));
    // A "0" duration shows as empty, so the field's placeholder shows instead.
    cell->txt_experience->setText(years == QLatin1String("0") ? QString() : years);
    return cell;
}

double EditBusinessCardVC::heightForRowAtIndexPath(platform::TableView *, const platform::IndexPath &)
{
    // The fixed height must match the kRowHeight that placeViews uses to size the table.
    return kRowHeight;
}

// Selecting a row does nothing; its fields and delete button are what respond.
void EditBusinessCardVC::didSelectRowAtIndexPath(platform::TableView *, const platform::IndexPath &) {}
