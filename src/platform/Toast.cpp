#include "platform/Toast.h"

#include "platform/Dispatch.h"

#include <QFontMetrics>
#include <QLabel>
#include <QTextLayout>
#include <QPointer>
#include <QWidget>

namespace platform {

namespace {

QStringList &recent()
{
    static QStringList texts;
    return texts;
}

constexpr int kRecentLimit = 32;
// A toast is read at a glance: a longer text (a backend may send anything) shows its start.
constexpr int kMaximumLines = 4;
constexpr qsizetype kMaximumCharacters = 400;
constexpr int kMargin = 20;  // between the toast and the window's sides
constexpr int kPadding = 10; // inside the toast, as its style sheet says

// The text as it fits into a few lines of the given width; the text itself when it fits.
QString fittedText(const QString &text, const QFont &font, int width)
{
    // Only the start is laid out, so that a text of megabytes costs no more than a short one.
    QString kept = text.left(kMaximumCharacters);
    if (kept.size() < text.size() && kept.back().isHighSurrogate())
        kept.chop(1);
    bool cut = kept.size() < text.size();
    QStringList lines;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const QString &paragraph : kept.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
    }
    if (lines.size() > kMaximumLines) {
        lines.resize(kMaximumLines);
        cut = true;
    }
    if (!cut)
        return text;
    // The lines as laid out, each on its own line; the last one ends in an ellipsis.
    lines.last() = QFontMetrics(font).elidedText(lines.last() + QChar(0x2026), Qt::ElideRight, width);
    return lines.join(QLatin1Char('\n'));
}

void present(QWidget *view, const QString &message, double durationSeconds)
{
    QWidget *host = view->window();
    auto *label = new QLabel(host);
    label->setObjectName(QStringLiteral("toast"));
    const QString text = fittedText(message, label->font(), host->width() - 2 * kMargin - 2 * kPadding);
    recent().append(text);
    while (recent().size() > kRecentLimit)
        recent().removeFirst();

    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral(
        "#toast { background-color: rgba(0,0,0,0.8); color: white; border-radius: 10px; padding: 10px; }"));
    const int width = qMin(host->width() - 2 * kMargin, label->sizeHint().width() + 24);
    label->setFixedWidth(width);
    label->adjustSize();
    // Toasts still showing keep their place; a new one goes above them, so none covers another.
    int bottom = host->height() - 60;
    for (const QLabel *shown : host->findChildren<QLabel *>(QStringLiteral("toast"), Qt::FindDirectChildrenOnly))
        if (shown != label && !shown->isHidden())
            bottom = qMin(bottom, shown->y() - 8);
    label->move((host->width() - label->width()) / 2, bottom - label->height());
    label->show();
    label->raise();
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
