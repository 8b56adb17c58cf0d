/*
 * Puts a dimmed overlay with a busy bar over a view. The overlay is a direct child found again by
 * its object name. show makes one only when none is found, and hide renames it before deleting it
 * later. The overlay follows its view's size through an event filter; the animated flag has no
 * effect.
 */
#include "platform/ui/ProgressHUD.h"

#include <QEvent>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>

namespace platform {

namespace {

// The name is both the lookup key for overlayOf and the selector in the overlay's style sheet.
const QString kName = QStringLiteral("progressHUD");

// Follows the size of the view it covers.
class Overlay : public QWidget
{
public:
    explicit Overlay(QWidget *view) : QWidget(view)
    {
        setObjectName(kName);
        setAttribute(Qt::WA_StyledBackground, true);
        setStyleSheet(QStringLiteral("#progressHUD { background-color: rgba(0,0,0,0.25); }"));
        auto *layout = new QVBoxLayout(this);
        auto *spinner = new QProgressBar(this);
        // A 0 to 0 range makes the bar a busy indicator with no progress value.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedSize(80, 12);
        layout->addWidget(spinner, 0, Qt::AlignCenter);
        // Covers the view from the start; the filter below keeps it matched after later resizes.
        setGeometry(view->rect());
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        // Returns false so the view still gets every event it is sent.
        return false;
    }
};

Overlay *overlayOf(const QWidget *view)
{
    // Only direct children are searched, so an overlay on an inner widget does not count for its
    // ancestors; a null view yields nullptr.
    return view ? view->findChild<Overlay *>(kName, Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

void ProgressHUD::show(QWidget *view, bool animated)
{
    Q_UNUSED(animated)
    if (!view || overlayOf(view))
        return;
    auto *overlay = new Overlay(view);
    overlay->show();
    // Raised so it lies above the view's children created before it.
    overlay->raise();
}

void ProgressHUD::hide(QWidget *view, bool animated)
{
    Q_UNUSED(animated)
    if (Overlay *overlay = overlayOf(view)) {
        // Renamed at once so a show right after a hide makes a new overlay.
        overlay->setObjectName(QString());
        overlay->hide();
        overlay->deleteLater();
    }
}

bool ProgressHUD::isShown(const QWidget *view)
{
    return overlayOf(view) != nullptr;
}

} // namespace platform
