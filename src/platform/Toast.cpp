#include "platform/Toast.h"

#include "platform/Dispatch.h"

#include <QLabel>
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

void present(QWidget *view, const QString &text, double durationSeconds)
{
    recent().append(text);
    while (recent().size() > kRecentLimit)
        recent().removeFirst();

    QWidget *host = view->window();
    auto *label = new QLabel(host);
    label->setObjectName(QStringLiteral("toast"));
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral(
        "#toast { background-color: rgba(0,0,0,0.8); color: white; border-radius: 10px; padding: 10px; }"));
    const int width = qMin(host->width() - 40, label->sizeHint().width() + 24);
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
