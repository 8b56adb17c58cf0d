#pragma once
// A screen: owns its view and gets the phone's life-cycle calls. viewDidLoad runs once, when the
// view is first asked for; viewWillAppear / viewWillDisappear run on every appearance and
// disappearance (pushes, pops, root changes, presentations).
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

namespace platform {

class NavigationController;

class ViewController : public QObject
{
    Q_OBJECT
public:
    explicit ViewController(QObject *parent = nullptr);
    ~ViewController() override;

    QWidget *view();
    bool isViewLoaded() const { return !m_view.isNull(); }

    NavigationController *navigationController() const;
    ViewController *presentingViewController() const { return m_presenting; }
    ViewController *presentedViewController() const { return m_presented; }

    // How a presentation covers the screens beneath: OverFullScreen lays it over them, which stay
    // as they are; FullScreen takes them off, so they disappear and appear again at the dismissal.
    enum class ModalPresentationStyle { OverFullScreen, FullScreen };
    ModalPresentationStyle modalPresentationStyle() const { return m_presentationStyle; }
    void setModalPresentationStyle(ModalPresentationStyle style) { m_presentationStyle = style; }

    // Shows the controller over the whole window until it is dismissed; the window owns it then.
    void presentViewController(ViewController *controller, bool animated = true,
                               std::function<void()> completion = nullptr);
    void dismissViewControllerAnimated(bool animated = true, std::function<void()> completion = nullptr);

    QString storyboardIdentifier() const { return m_storyboardIdentifier; }

    // Life cycle, driven by the containers; screens override the virtual hooks below.
    void beginAppearance(bool animated);
    void endAppearance(bool animated);
    void beginDisappearance(bool animated);
    void endDisappearance(bool animated);
    bool isAppearing() const { return m_visible; }

protected:
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) { Q_UNUSED(animated) }
    virtual void viewDidAppear(bool animated) { Q_UNUSED(animated) }
    virtual void viewWillDisappear(bool animated) { Q_UNUSED(animated) }
    virtual void viewDidDisappear(bool animated) { Q_UNUSED(animated) }
    void setView(QWidget *view);

private:
    friend class NavigationController;
    friend class Storyboard;
    friend class Window;
    QPointer<QWidget> m_view;
    QPointer<NavigationController> m_navigationController;
    QPointer<ViewController> m_presenting;
    QPointer<ViewController> m_presented;
    QString m_storyboardIdentifier;
    ModalPresentationStyle m_presentationStyle = ModalPresentationStyle::OverFullScreen;
    bool m_loading = false;
    bool m_visible = false;
};

} // namespace platform
