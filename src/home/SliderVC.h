#pragma once
// The side menu: a list of the signed-in user's destinations over a frosted backdrop. Its view
// lives in the window beside the screens; the home screen that creates it is its delegate.
#include "app/AppDelegate.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <QList>
#include <QPointer>
#include <QStringList>

class QLabel;
class QPushButton;
class sliderMenuDelegates;

namespace platform {
class GestureRecognizer;
class ImageView;
class UserDefaults;
} // namespace platform

class SliderVC : public platform::ViewController,
                 public platform::TableViewDataSource,
                 public platform::TableViewDelegate
{
    Q_OBJECT
public:
    // The tag its view carries in the window: the screens that cover the menu or close it find it by this.
    static constexpr int kViewTag = AppDelegate::kSliderMenuTag;

    SliderVC();
    ~SliderVC() override;

    void receiveTestNotification();
    void rightSwipe(platform::GestureRecognizer *gesture);
    void CloseSlicer();
    void click_profile() {}

    int numberOfRowsInSection(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &indexPath) override;
    double heightForRowAtIndexPath(platform::TableView *tableView, const platform::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView *tableView, const platform::IndexPath &indexPath) override;

    // Properties.
    platform::TableView *tbl_list = nullptr;
    QWidget *blur_view = nullptr;
    platform::ImageView *profile_img = nullptr;
    platform::ImageView *main_img = nullptr;
    QLabel *lbl_title = nullptr;
    QLabel *lbl_email = nullptr;
    QWidget *view_profile = nullptr;
    QLabel *lbl_days = nullptr;
    QLabel *lbl_view_profile = nullptr;
    sliderMenuDelegates *delegate = nullptr; // weak: the home screen that made the menu

    QStringList titles() const { return array_options; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void fillRows(bool passwordSet);

    QStringList array_options;
    QStringList array_opt_imgs;
    QList<QVariant> array_opt_color_imgs;
    AppDelegate *appDelegate = nullptr;
    platform::UserDefaults *defaults = nullptr;
    QString str_user_id;
    bool m_observing = false;
};
