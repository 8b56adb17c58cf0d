#pragma once
// The in-app banner for a remote notification: a white strip over the top of the window with
// the logo, a title, a message and an optional picture.
#include <QWidget>

class QLabel;
class QPushButton;

namespace platform {
class ImageView;
}

class AlertNotification : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 85;

    explicit AlertNotification(QWidget *parent = nullptr);

    QWidget *bg_View = nullptr;
    platform::ImageView *logo_imag = nullptr;
    platform::ImageView *msg_imag = nullptr;
    QLabel *message_lbl = nullptr;
    QLabel *title_lbl = nullptr;
    QPushButton *notiBtn = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyStyle();
};
