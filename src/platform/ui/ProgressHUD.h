#pragma once
// The progress overlay: a spinner over a view that blocks its touches while a request runs.
class QWidget;

namespace platform {

class ProgressHUD
{
public:
    // Both are idempotent: a second show keeps the one overlay, a hide without one does nothing.
    static void show(QWidget *view, bool animated = true);
    static void hide(QWidget *view, bool animated = true);
    static bool isShown(const QWidget *view);
};

} // namespace platform
