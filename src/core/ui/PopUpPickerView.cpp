/*
 * A full-size overlay on its parent: a dimmed backdrop with a 280-pixel panel at the bottom that
 * holds Cancel, Done and a list of the store's country names. Each change of the list's row
 * records that row in selected_id. Done hands selected_id to the delegate while that object still
 * exists. Both buttons hide the overlay, take it off its parent and schedule its deletion. Each
 * show resets the choice to row 0 and reloads the names from the store.
 */
#include "core/ui/PopUpPickerView.h"

#include "core/store/StoreManager.h"

#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>

PopUpPickerView::PopUpPickerView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PopUpPickerView"));
    // The overlay takes the parent's rect at construction, and all the geometry below is computed
    // from that size.
    if (parent)
        setGeometry(parent->rect());
    view_hide = new QWidget(this);
    view_hide->setObjectName(QStringLiteral("view_hide"));
    view_hide->setAutoFillBackground(true);
    // The panel is anchored to the bottom: a 600-high parent puts its top at 320.
    view_hide->setGeometry(0, height() - 280, width(), 280);

    auto *close = new QPushButton(QStringLiteral("Cancel"), view_hide);
    close->setObjectName(QStringLiteral("btn_close"));
    close->setFocusPolicy(Qt::NoFocus);
    close->setGeometry(10, 6, 90, 32);
    auto *select = new QPushButton(QStringLiteral("Done"), view_hide);
    select->setObjectName(QStringLiteral("btn_select"));
    select->setFocusPolicy(Qt::NoFocus);
    select->setGeometry(width() - 100, 6, 90, 32);

    pick_country = new QListWidget(view_hide);
    pick_country->setObjectName(QStringLiteral("pick_country"));
    // The list sits under the 44-pixel button strip and fills the rest of the panel, since 44 +
    // 236 = 280.
    pick_country->setGeometry(0, 44, width(), 236);

    connect(close, &QPushButton::clicked, this, &PopUpPickerView::CloseCountryCodeClick);
    connect(select, &QPushButton::clicked, this, &PopUpPickerView::SelectCountryCodeClick);
    connect(pick_country, &QListWidget::currentRowChanged, this, [this](int row) {
        // currentRowChanged reports -1 when the list has no current row; that case leaves
        // selected_id as it was.
        if (row >= 0)
            didSelectRow(row, 0);
    });
}

int PopUpPickerView::numberOfComponentsInPickerView() const
{
    return 1;
}

int PopUpPickerView::numberOfRowsInComponent(int component) const
{
    Q_UNUSED(component)
    return int(StoreManager::shared()->country_list.size());
}

QString PopUpPickerView::titleForRow(int row, int component) const
{
    Q_UNUSED(component)
    return StoreManager::shared()->country_list.at(row)->name;
}

void PopUpPickerView::didSelectRow(int row, int component)
{
    Q_UNUSED(component)
    selected_id = row;
}

void PopUpPickerView::SelectCountryCodeClick()
{
    // delegate() is null once the delegate's QObject has been destroyed, so Done then only closes.
    if (PickerCustomDelegates *target = delegate())
        target->PickerSelect_clickedIndexPath(selected_id);
    removeFromSuperview();
}

// Closing takes the backdrop too: left behind, it would swallow every click on the screen.
void PopUpPickerView::CloseCountryCodeClick()
{
    view_hide->hide();
    removeFromSuperview();
}

void PopUpPickerView::removeFromSuperview()
{
    hide();
    setParent(nullptr);
    // deleteLater defers destruction until control returns to the event loop, so the overlay
    // outlives the click handler that called this.
    deleteLater();
}

PickerCustomDelegates *PopUpPickerView::delegate() const
{
    // The QPointer becomes null when the delegate object is destroyed, and the raw interface
    // pointer is handed out only while it is still set.
    return m_delegateObject ? m_delegate : nullptr;
}

void PopUpPickerView::setDelegate(std::nullptr_t)
{
    m_delegate = nullptr;
    m_delegateObject = nullptr;
}

void PopUpPickerView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Reset here because the signal-blocked setCurrentRow(0) in reloadAllComponents does not reach
    // didSelectRow.
    selected_id = 0;
    reloadAllComponents();
}

void PopUpPickerView::paintEvent(QPaintEvent *)
{
    // Translucent black at alpha 100 of 255 over the whole overlay; the panel fills its own
    // background on top of it.
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, 100));
}

void PopUpPickerView::reloadAllComponents()
{
    // Blocking signals stops clear() and setCurrentRow from calling didSelectRow while the list is
    // rebuilt.
    const QSignalBlocker blocker(pick_country);
    pick_country->clear();
    const int rows = numberOfRowsInComponent(0);
    for (int row = 0; row < rows; ++row) {
        auto *item = new QListWidgetItem(pick_country);
        item->setText(titleForRow(row, 0)); // item text is plain text
    }
    if (rows > 0)
        pick_country->setCurrentRow(0);
}
