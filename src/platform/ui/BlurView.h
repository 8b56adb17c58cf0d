#pragma once
// The phone's light blur backdrop, as a frosted white pane: added to a view, it covers the view's
// whole area and keeps covering it as the view is resized; what lies behind shows through softly.
#include <QWidget>

namespace platform {

class BlurView : public QWidget
{
    Q_OBJECT
public:
    explicit BlurView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void followParent();
};

} // namespace platform
