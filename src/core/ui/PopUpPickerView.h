#pragma once
// The country picker overlay: the country names of the store's list in a picker over a dimmed
// backdrop, a button that hands the chosen row to the delegate and one that only closes; both take
// the whole overlay away.
#include "core/ui/PickerCustomDelegates.h"

#include <QPointer>
#include <QWidget>
#include <concepts>
#include <cstddef>

class QListWidget;
class QPushButton;

class PopUpPickerView : public QWidget
{
    Q_OBJECT
public:
    explicit PopUpPickerView(QWidget *parent = nullptr);

    // The picker's data source and delegate.
    int numberOfComponentsInPickerView() const;
    int numberOfRowsInComponent(int component) const;
    QString titleForRow(int row, int component) const;
    void didSelectRow(int row, int component);

    void SelectCountryCodeClick();
    void CloseCountryCodeClick();

    // Weak: an object that has gone is not called. The delegate must be a QObject, so that its
    // going is seen; anything else does not compile.
    PickerCustomDelegates *delegate() const;
    template <typename Delegate>
        requires std::derived_from<Delegate, QObject> && std::derived_from<Delegate, PickerCustomDelegates>
    void setDelegate(Delegate *delegate)
    {
        m_delegate = delegate;
        m_delegateObject = delegate;
    }
    void setDelegate(std::nullptr_t);

    QWidget *view_hide = nullptr;
    QListWidget *pick_country = nullptr;
    int selected_id = 0;

protected:
    // The phone draws the overlay afresh each time it shows: the choice starts at row 0 again.
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void reloadAllComponents();
    void removeFromSuperview();

    PickerCustomDelegates *m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
};
