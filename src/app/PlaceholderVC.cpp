/*
 * Shows a scene's name centred under a flat back button, and builds that layout once the view has
 * loaded. The button leaves the screen by popping the navigation stack or, when no navigation
 * controller holds it, by dismissing the presented screen.
 */
#include "app/PlaceholderVC.h"

#include "platform/ui/NavigationController.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PlaceholderVC::PlaceholderVC(const QString &sceneName) : m_sceneName(sceneName) {}

void PlaceholderVC::viewDidLoad()
{
    auto *layout = new QVBoxLayout(view());
    auto *back = new QPushButton(QStringLiteral("‹ Back"), view());
    back->setObjectName(QStringLiteral("backButton"));
    back->setFlat(true);
    // The navigation controller takes precedence; when there is neither one nor a presenting
    // screen, the button does nothing.
    connect(back, &QPushButton::clicked, this, [this] {
        if (navigationController())
            navigationController()->popViewControllerAnimated(true);
        else if (presentingViewController())
            dismissViewControllerAnimated(true);
    });
    auto *title = new QLabel(m_sceneName, view());
    // Plain text keeps a scene name with markup characters from being shown as rich text.
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(back, 0, Qt::AlignLeft);
    layout->addWidget(title, 1);
}
