#pragma once
// A stack of screens; the top one shows. Pushed controllers belong to the navigation controller
// and are released when popped.
#include "platform/ui/ViewController.h"

#include <QList>

class QLabel;
class QPushButton;

namespace platform {

class NavigationController : public ViewController
{
    Q_OBJECT
public:
    explicit NavigationController(ViewController *root, QObject *parent = nullptr);

    void pushViewController(ViewController *controller, bool animated = true);
    ViewController *popViewControllerAnimated(bool animated = true);
    void popToViewController(ViewController *controller, bool animated = true);
    void popToRootViewControllerAnimated(bool animated = true);

    // From the bottom (the root) to the top.
    QList<ViewController *> viewControllers() const;
    ViewController *topViewController() const;

    void setNavigationBarHidden(bool hidden);
    bool isNavigationBarHidden() const { return m_barHidden; }

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void adopt(ViewController *controller);
    void showTop(ViewController *previousTop, bool animated);
    void layoutChildren();
    bool eventFilter(QObject *watched, QEvent *event) override;

    QList<QPointer<ViewController>> m_stack;
    bool m_barHidden = false;
    QWidget *m_bar = nullptr;
    QPushButton *m_backButton = nullptr;
    QLabel *m_title = nullptr;
};

} // namespace platform
