#pragma once
// A toast: a short text shown over the bottom of the window for a moment, after a delay. It takes
// at most a few lines, and stays clear of the texts and buttons of an alert or sheet presented over
// the window.
#include <QString>
#include <QStringList>

class QWidget;

namespace platform {

class Toast
{
public:
    // Shows the text over the window of the view after delaySeconds, for durationSeconds.
    static void show(QWidget *view, const QString &text, double delaySeconds = 0.1, double durationSeconds = 2.0);
    // Places the toasts showing over the window again, above what was presented since.
    static void arrange(QWidget *window);

    // The texts shown last (oldest first), so tests can see what a person saw.
    static QStringList recentTexts();
    static QString lastText();
    static void clearRecent();
};

} // namespace platform
