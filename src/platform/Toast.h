#pragma once
// A toast: a short text shown over the bottom of the window for a moment, after a delay.
#include <QString>
#include <QStringList>

class QWidget;

namespace platform {

class Toast
{
public:
    // Shows the text over the window of the view after delaySeconds, for durationSeconds.
    static void show(QWidget *view, const QString &text, double delaySeconds = 0.1, double durationSeconds = 2.0);

    // The texts shown last (oldest first), so tests can see what a person saw.
    static QStringList recentTexts();
    static QString lastText();
    static void clearRecent();
};

} // namespace platform
