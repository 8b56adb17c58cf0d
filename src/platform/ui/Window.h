#pragma once
// The application's one window: phone-sized and portrait. Its root controller's view fills it;
// other views (overlays, menus, banners) can be added over it, and presented controllers cover it.
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace platform {

class ViewController;

class Window : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize kPortraitSize = QSize(375, 667);

    explicit Window(QWidget *parent = nullptr);
    // Releases its screens while their views still stand: a screen's destructor may still use its
    // widgets, which the window's own destruction would free first.
    ~Window() override;

    // The main screen's bounds in points: the window's own size.
    static QRect mainScreenBounds();

    void setRootViewController(ViewController *controller);
    ViewController *rootViewController() const;

    // While the application launches, a root is kept without loading its view, as on the phone
    // where the window becomes visible only after the launch: the delegate may still replace the
    // storyboard's first screen, and a replaced one never loads. makeKeyAndVisible ends that.
    void holdRootViewUntilVisible();
    void makeKeyAndVisible(bool show);

    void addSubview(QWidget *view);
    void bringSubviewToFront(QWidget *view);

    // Presented controllers, bottom first.
    QList<ViewController *> presentedViewControllers() const;
    ViewController *topPresentedViewController() const;
    void presentOver(ViewController *controller, bool animated);
    void dismissPresented(ViewController *controller, bool animated);

    void setLandscape(bool landscape);

    // Runs work once the window's first frame is drawn, so what the first screen does not need
    // waits for it. A window not on screen by the next turn of the event loop (a run without one)
    // runs it then. Work whose context has gone is dropped, as is work still waiting when the
    // window goes.
    void afterFirstFrame(QObject *context, std::function<void()> work);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The screens on show, top first: the presented ones down to the first full-screen one, or
    // down to the root.
    QList<ViewController *> screensOnShow() const;

    QPointer<ViewController> m_root;
    QList<QPointer<ViewController>> m_presented;
    bool m_holdingRootView = false;

    void awaitFirstFrame();
    void runAfterFirstFrame();
    QList<QPair<QPointer<QObject>, std::function<void()>>> m_afterFirstFrame;
};

} // namespace platform
