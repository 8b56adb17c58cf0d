#pragma once
// The signed-in user's own business card, edited: the professional name, designation, company,
// business phone with its dial code, e-mail and location, the work-experience rows, the business
// photo and the photographed card. It starts from the card the business card screen fetched last
// (StoreManager's global_Business_profile); photo and card image are uploaded as soon as they are
// cropped, the rest is sent by Save, and every success makes the card screens fetch again.
#include "core/ui/SearchViewDelegates.h"
#include "cards/SavedPicture.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class CardImagePick;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace platform {
class ImageView;
struct Notification;
}

class EditBusinessCardVC : public platform::ViewController,
                           public platform::TableViewDataSource,
                           public platform::TableViewDelegate,
                           public SearchViewDelegates
{
    Q_OBJECT
public:
    static constexpr double kRowHeight = 160;
    static constexpr int kAddCellHeight = 40;
    static inline const QString kCardPlaceholder = QStringLiteral("profile_back_dummy.png");

    EditBusinessCardVC();
    ~EditBusinessCardVC() override;

    // Screen state.
    QJsonObject business_profile;
    QJsonArray array_list;    // the experience rows, in display order
    QString str_dial_code;    // digits, no "+": what is sent as "business_dial_code"
    QString str_country_code; // the region of the country picked here; "" until one is picked
    QString str_json;         // the profile last sent, for its retry
    int action_id = 0;        // what the image flow is for: 0 the photo, 1 the card image
    QImage profile_img_data;
    QImage id_card_data;

    // Outlets.
    QWidget *view_header = nullptr;
    QWidget *view_sub_header = nullptr;
    QScrollArea *scrolling = nullptr;
    QWidget *view_top = nullptr;
    QWidget *view_middle = nullptr;
    QWidget *view_add_cell = nullptr;
    QWidget *view_bottom = nullptr;
    QLineEdit *txt_professional_name = nullptr;
    QLineEdit *txt_job_title = nullptr;
    QLineEdit *txt_company_name = nullptr;
    QLineEdit *txt_mobile = nullptr;
    QLineEdit *txt_location = nullptr;
    QLineEdit *txt_email = nullptr;
    QLineEdit *txt_code = nullptr;
    platform::TableView *tbl_list = nullptr;
    platform::ImageView *img_profile = nullptr;
    platform::ImageView *img_id_card = nullptr;
    QPushButton *btn_add_photo = nullptr;
    QPushButton *btn_delete = nullptr;
    QPushButton *btn_remove_cell = nullptr;

    // Actions.
    void BackClick(QObject *sender);
    void EditProfilePicClick(QObject *sender);
    void EditBusinessCardClick(QObject *sender);
    void Country_Code_Click(QObject *sender);
    void SearchSelected_CountryIndexPath(const std::shared_ptr<CountryModel> &country) override;
    void AddCellClick(QObject *sender);
    void RemoveCellClick(QObject *sender);
    void RemoveCell(QObject *sender);
    void SubmitClick(QObject *sender);
    void DeleteCardClick(QObject *sender);

    bool textFieldShouldEndEditing(QLineEdit *textField);
    void textFieldDidEndEditing(QLineEdit *textField);
    bool validateEmailWithString(const QString &checkString, QLineEdit *textFields);
    void UpdateTokenNotificationMethod(const platform::Notification &notification);

    void camera_click();

    // Requests.
    void ProfileUpdate_HTTPConnaction(const QString &body);
    void UpadteProfileAndCardImage_HTTPConnaction();
    void DeleteCard_HTTPConnaction(const QString &body);

    void UpdateProfileData();
    void CropTheLabel();
    void UpdateViewFrames();

    // The region the phone check uses: the picked country's, else the main region of the dial code.
    QString phoneRegion() const;

    int numberOfRowsInSection(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &indexPath) override;
    double heightForRowAtIndexPath(platform::TableView *tableView, const platform::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView *tableView, const platform::IndexPath &indexPath) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchEditing(QLineEdit *field);
    void pictureCropped(const QImage &image);
    void cropCancelled();
    void showSavedCard();
    void showCardButtons(bool cardExists);
    void placeViews();

    // The pictures the backend holds now: from the card at load, then from accepted uploads and
    // the removal.
    SavedPicture m_savedPhoto;
    SavedPicture m_savedCard;
    CardImagePick *m_imagePick = nullptr;
    QWidget *m_content = nullptr;
};
