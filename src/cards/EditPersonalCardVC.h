#pragma once
// The editor of the signed-in user's own friendly card: the form (names, e-mail, location, hobbies,
// gender interests, relationship), saved with one "updatePersonalProfile"; the phone number changed
// only through a one-time password; the photo picked, cropped square and uploaded at once; and the
// status pop-up, whose text and image go out with "updateFriendlyCard".
#include "core/ui/ChangePasswordDelegate.h"
#include "core/ui/SearchViewDelegates.h"
#include "cards/SavedPicture.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <QImage>
#include <QJsonObject>
#include <QPointer>
#include <QStringList>
#include <optional>

class AppDelegate;
class CardImagePick;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

namespace platform {
class ImageView;
struct Notification;
}

class EditPersonalCardVC : public platform::ViewController,
                           public platform::TableViewDataSource,
                           public platform::TableViewDelegate,
                           public platform::CollectionViewDataSource,
                           public platform::CollectionViewDelegateFlowLayout,
                           public SearchViewDelegates,
                           public ChangePasswordDelegate
{
    Q_OBJECT
public:
    static constexpr int kHobbyRowHeight = 100;
    static constexpr int kAddCellHeight = 40;
    static constexpr int kRoundTag = 786;
    // What the next picked picture is for (status_or_profile_id).
    static constexpr int kPhotoTarget = 0;
    static constexpr int kStatusTarget = 1;

    ~EditPersonalCardVC() override;

    // State.
    QPointer<AppDelegate> appDel;
    QJsonObject personal_profile;
    QStringList array_list;             // hobbies; "0" marks a row added and not typed in yet
    QStringList array_selected_genders; // ids "1" to "10", in the order chosen
    QStringList genders_list_array;
    int single_married_id = 0;
    int open_close_id = 0;
    QString str_dial_code;
    QString str_selected_country_code;
    QString str_json;
    int status_or_profile_id = kPhotoTarget;
    // Pictures picked and cropped in this editor, held for their upload. A picture the card
    // already had is shown but never held: it is the backend's and is not sent back to it.
    std::optional<QImage> profile_img_data;
    std::optional<QImage> data_pop_image;

    // Outlets.
    QWidget *view_header = nullptr;
    QWidget *view_sub_header = nullptr;
    QScrollArea *scrolling = nullptr;
    QWidget *view_top = nullptr;
    QWidget *view_middle = nullptr;
    QWidget *view_bottom = nullptr;
    QWidget *view_add_cell = nullptr;
    platform::ImageView *img_profile = nullptr;
    platform::ImageView *img_status = nullptr;
    QPlainTextEdit *txt_status = nullptr;
    QLineEdit *txt_company_name = nullptr;
    QLineEdit *txt_job_title = nullptr;
    QLineEdit *txt_email = nullptr;
    QLineEdit *txt_location = nullptr;
    QLineEdit *txt_mobile = nullptr;
    QLineEdit *txt_code = nullptr;
    QPushButton *btn_verify = nullptr;
    platform::TableView *tbl_list = nullptr;
    QPushButton *btn_add_cell = nullptr;
    QPushButton *btn_remove_cell = nullptr;
    platform::CollectionView *collection_genders = nullptr;
    QPushButton *btn_single = nullptr;
    QPushButton *btn_married = nullptr;
    QPushButton *btn_open_close = nullptr;
    QPushButton *btn_submit = nullptr;
    QWidget *view_pop_status = nullptr;
    QPlainTextEdit *txt_pop_status = nullptr;
    platform::ImageView *img_pop_status = nullptr;
    QPushButton *btn_pop_image = nullptr;
    QPushButton *btn_pop_remove = nullptr;
    QPushButton *btn_pop_clear = nullptr;
    QPushButton *btn_pop_submit = nullptr;

    // The form.
    void UpdateProfileData();
    void getCounryCodeFromDialCode();
    void UpdateViewFrames();
    void CropTheLabel();
    void BackClick();
    void AddCellClick();
    void RemoveCellClick();
    void RemoveCell(int row);
    void Single_Married_Click(int tag);
    void ChangeMarialStatus(int status);
    void Open_Close_Click();
    void SelectGender(int tag);
    void VerifyMobileClick();
    void SearchSelected_CountryIndexPath(const std::shared_ptr<CountryModel> &country) override;
    void ChnagedPhoneAndDialCode(const QString &, const QString &, const QString &) override {}
    void SubmitClick();
    void ProfileUpdate_HTTPConnaction(const QString &body);
    void CountryList_HTTPConnaction();
    void UpdateTokenNotificationMethod(const platform::Notification &notification);
    bool textFieldShouldEndEditing(QLineEdit *textField);
    void textFieldDidEndEditing(QLineEdit *textField);

    // The photo.
    void EditProfilePicClick();
    void camera_click();
    void UpadteProfileAndCardImage_HTTPConnaction();

    // The status pop-up and its uploads (EditPersonalCardVCStatus.cpp).
    void ChangeStatusClick();
    void Back_PopUp_Click();
    void Pop_Txt_Clear_Click();
    void Pop_Edit_image_Clear_Click();
    void Pop_Delete_image_Clear_Click();
    void Pop_Up_SubmitClick();
    void textViewDidEndEditing(QPlainTextEdit *textView);
    void UpadteStatusImage_HTTPConnaction(const QJsonObject &parameters, const std::optional<QImage> &image);
    void DeleteStatusImage_HTTPConnaction(const QJsonObject &parameters, const std::optional<QImage> &image);

    // Hobby rows and gender pills.
    int numberOfRowsInSection(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &indexPath) override;
    double heightForRowAtIndexPath(platform::TableView *tableView, const platform::IndexPath &indexPath) override;
    int numberOfItemsInSection(platform::CollectionView *collectionView, int section) override;
    platform::CollectionViewCell *cellForItemAtIndexPath(platform::CollectionView *collectionView,
                                                         const platform::IndexPath &indexPath) override;
    QSizeF sizeForItemAtIndexPath(platform::CollectionView *collectionView, const platform::IndexPath &indexPath) override;
    double minimumInteritemSpacingForSectionAtIndex(platform::CollectionView *collectionView, int section) override;
    double minimumLineSpacingForSectionAtIndex(platform::CollectionView *collectionView, int section) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makeTopPanel(QWidget *content);
    QWidget *makeBottomPanel(QWidget *content);
    QWidget *makeStatusPopup(QWidget *root);
    void layoutScreen();
    void fillPhotoAndStatus();
    void showStatusText(const QString &status);
    void pictureCropped(const QImage &image);
    void cropCancelled();
    void sendStatus(bool removeImage);

    SavedPicture m_savedPhoto; // the photo the backend has now: the card's, then the last one uploaded from here
    CardImagePick *m_imagePick = nullptr;
    bool m_statusImageOnBackend = false;
};
