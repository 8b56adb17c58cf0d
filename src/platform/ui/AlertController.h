#pragma once
// Alerts and action sheets: a title, a message and actions; a tap on an action dismisses the
// alert, then runs the action's handler.
#include "platform/ui/ViewController.h"

#include <QList>
#include <functional>

namespace platform {

class AlertController : public ViewController
{
    Q_OBJECT
public:
    enum class Style { Alert, ActionSheet };
    enum class ActionStyle { Default, Cancel, Destructive };

    struct Action
    {
        QString title;
        ActionStyle style;
        std::function<void()> handler;
    };

    AlertController(const QString &title, const QString &message, Style style = Style::Alert);

    void addAction(const QString &title, ActionStyle style = ActionStyle::Default,
                   std::function<void()> handler = nullptr);

    QString title() const { return m_title; }
    QString message() const { return m_message; }
    Style preferredStyle() const { return m_style; }
    QStringList actionTitles() const;
    const QList<Action> &actions() const { return m_actions; }

    // Taps the action with this title, as a person would; false when there is none.
    bool tapAction(const QString &title);

    // The alerts on screen now, bottom first.
    static QList<AlertController *> visibleAlerts();

protected:
    void loadView() override;

private:
    QString m_title;
    QString m_message;
    Style m_style;
    QList<Action> m_actions;
};

} // namespace platform
