#include "platform/ui/Toast.h"

#include "platform/foundation/Dispatch.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QTextLayout>
#include <QWidget>

namespace platform {

namespace {

constexpr int kRecentLimit = 32;
constexpr int kMaxLines = 4;
constexpr int kMaxChars = 400;      // more could never show in kMaxLines lines
constexpr int kSideMargin = 20;     // from the window's edges
constexpr int kBottomMargin = 60;
constexpr int kGap = 8;
const char *const kOrderProperty = "qv_toast_order";
const char *const kTextProperty = "qv_toast_text";
const char *const kFittedWidthProperty = "qv_toast_fitted_width";

QStringList &recent()
{
    // Never destroyed: the process can end by exit() while others still use it.
    static auto *const texts = new QStringList;
    return *texts;
}

// The text broken into lines no wider than `width`, at most kMaxLines of them, the last one
// ending in "…" when the text goes on.
QString fittedText(const QString &text, const QFont &font, int width)
{
    // Only the start is laid out, so that a text of megabytes costs no more than a short one.
    QString shown = text.left(kMaxChars);
    if (shown.size() < text.size() && shown.back().isHighSurrogate())
        shown.chop(1);
    bool cut = shown.size() < text.size();
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QStringList lines;
    // A layout does not break at a newline: each paragraph is laid out on its own.
    for (const QString &paragraph : shown.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        if (lines.size() > kMaxLines)
            break;
    }
    if (lines.size() > kMaxLines) {
        lines.resize(kMaxLines);
        cut = true;
    }
    if (cut)
        lines.last() = QFontMetrics(font).elidedText(lines.last() + QChar(0x2026), Qt::ElideRight, width);
    return lines.join(QLatin1Char('\n'));
}

// Where the texts and buttons of the screens presented over the window are (alerts, action
// sheets): a toast never covers them.
QRect presentedContentArea(QWidget *host)
{
    QRect area;
    auto *window = qobject_cast<Window *>(host);
    if (!window)
        return area;
    for (ViewController *controller : window->presentedViewControllers()) {
        if (!controller->isViewLoaded() || !controller->view()->isVisible())
            continue;
        for (QWidget *part : controller->view()->findChildren<QWidget *>()) {
            const bool content = qobject_cast<QAbstractButton *>(part) || qobject_cast<QLabel *>(part);
            if (content && part->isVisible())
                area |= QRect(part->mapTo(host, QPoint(0, 0)), part->size());
        }
    }
    return area;
}

// The lines are broken at the widest the window allows, so a short text never wraps into a narrow
// box; a window that turned gets its toasts broken again for its new width.
void fitToWindowWidth(QLabel *toast, int windowWidth)
{
    if (toast->property(kFittedWidthProperty).toInt() == windowWidth)
        return;
    toast->setProperty(kFittedWidthProperty, windowWidth);
    const QMargins frame = toast->contentsMargins();
    const int padding = frame.left() + frame.right() + 2 * toast->margin() + 2;
    const int textWidth = qMax(40, windowWidth - 2 * kSideMargin - padding);
    toast->setText(fittedText(toast->property(kTextProperty).toString(), toast->font(), textWidth));
    toast->resize(toast->sizeHint());
}

QList<QLabel *> shownToasts(QWidget *host)
{
    QList<QLabel *> toasts;
    for (QLabel *toast : host->findChildren<QLabel *>(QStringLiteral("toast"), Qt::FindDirectChildrenOnly))
        if (!toast->isHidden())
            toasts << toast;
    std::sort(toasts.begin(), toasts.end(), [](const QLabel *a, const QLabel *b) {
        return a->property(kOrderProperty).toULongLong() < b->property(kOrderProperty).toULongLong();
    });
    return toasts;
}

void present(QWidget *view, const QString &text, double durationSeconds)
{
    static quint64 order = 0;
    recent().append(text.left(kMaxChars));
    while (recent().size() > kRecentLimit)
        recent().removeFirst();

    QWidget *host = view->window();
    auto *label = new QLabel(host);
    label->setObjectName(QStringLiteral("toast"));
    label->setProperty(kOrderProperty, ++order);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral(
        "#toast { background-color: rgba(0,0,0,0.8); color: white; border-radius: 10px; padding: 10px; }"));
    label->ensurePolished();
    label->setProperty(kTextProperty, text.left(kMaxChars + 1));
    label->show();
    Toast::arrange(host);
    dispatchAfter(durationSeconds, label, [label] { label->deleteLater(); });
}

} // namespace

void Toast::show(QWidget *view, const QString &text, double delaySeconds, double durationSeconds)
{
    if (!view)
        return;
    // The toast belongs to the window: a screen that leaves right after asking for one (a save
    // that pops back) still has its toast shown. The view's window at showing time counts, so a
    // screen asking before it is on screen gets the window it lands in.
    QPointer<QWidget> guard(view);
    QPointer<QWidget> window(view->window());
    dispatchAfter(delaySeconds, window, [guard, window, text, durationSeconds] {
        if (QWidget *host = guard ? guard.data() : window.data())
            present(host, text, durationSeconds);
    });
}

void Toast::arrange(QWidget *window)
{
    const QList<QLabel *> toasts = shownToasts(window);
    if (toasts.isEmpty())
        return;
    for (QLabel *toast : toasts)
        fitToWindowWidth(toast, window->width());
    // Oldest at the bottom, newer ones above, none covering another.
    int stackHeight = 0;
    for (const QLabel *toast : toasts)
        stackHeight += toast->height() + kGap;
    int bottom = window->height() - kBottomMargin;
    const QRect keepOut = presentedContentArea(window);
    if (keepOut.isValid() && bottom > keepOut.top() - kGap && bottom - stackHeight < keepOut.bottom() + kGap) {
        if (keepOut.top() - kGap - stackHeight >= 0)
            bottom = keepOut.top() - kGap;
        else if (keepOut.bottom() + kGap + stackHeight <= window->height())
            bottom = keepOut.bottom() + kGap + stackHeight;
    }
    for (QLabel *toast : toasts) {
        toast->move((window->width() - toast->width()) / 2, bottom - toast->height());
        toast->raise();
        bottom = toast->y() - kGap;
    }
}

QStringList Toast::recentTexts()
{
    return recent();
}

QString Toast::lastText()
{
    return recent().isEmpty() ? QString() : recent().last();
}

void Toast::clearRecent()
{
    recent().clear();
}

} // namespace platform
