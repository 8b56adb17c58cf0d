/*
 * Keeps each button's click targets in one child object of the button, found again by its object
 * name. That object connects to clicked once and passes every click to its TargetActions list.
 * addTarget makes the object on first use; removeTarget never makes one.
 */
#include "platform/ui/ButtonTargets.h"

#include "platform/foundation/TargetActions.h"

#include <QAbstractButton>

namespace platform {

namespace {

// Lives on the button and connects to its clicked signal once, whatever the number of targets.
class ButtonTargetList : public QObject
{
public:
    // The button is the parent, so the list and its connection go when the button is deleted.
    explicit ButtonTargetList(QAbstractButton *button) : QObject(button)
    {
        setObjectName(QStringLiteral("qv_button_targets"));
        connect(button, &QAbstractButton::clicked, this, [this, button] { targets.send(button); });
    }
    TargetActions<QAbstractButton> targets;
};

ButtonTargetList *targetListOf(QAbstractButton *button, bool create)
{
    // Looks only among the button's direct children, so a list under a child widget is not found.
    auto *list = button->findChild<ButtonTargetList *>(QStringLiteral("qv_button_targets"), Qt::FindDirectChildrenOnly);
    if (!list && create)
        list = new ButtonTargetList(button);
    return list;
}

} // namespace

void addTarget(QAbstractButton *button, QObject *target, std::function<void(QAbstractButton *)> action)
{
    targetListOf(button, true)->targets.add(target, std::move(action));
}

void removeTarget(QAbstractButton *button, QObject *target)
{
    if (ButtonTargetList *list = targetListOf(button, false))
        list->targets.remove(target);
}

} // namespace platform
