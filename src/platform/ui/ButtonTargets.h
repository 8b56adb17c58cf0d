#pragma once
// Touch-up-inside targets of a button (a click), with the phone's rule that adding the same target
// again replaces its action: rows that set their buttons' targets on every fill act once per tap.
#include <functional>

class QAbstractButton;
class QObject;

namespace platform {

void addTarget(QAbstractButton *button, QObject *target, std::function<void(QAbstractButton *)> action);
void removeTarget(QAbstractButton *button, QObject *target);

} // namespace platform
