/*
 * Keeps one registry per name for the whole process, each mapping scene identifiers to factories.
 * A new controller comes from its scene's factory and records the identifier it was made from.
 */
#include "platform/ui/Storyboard.h"

#include "platform/ui/ViewController.h"

#include <QMap>
#include <QtGlobal>

namespace platform {

Storyboard &Storyboard::named(const QString &name)
{
    // Never destroyed: the process can end by exit() while others still use it.
    static auto *const storyboards = new QMap<QString, Storyboard *>;
    // operator[] adds a null entry for a new name, filled on the next line, so each name gets one
    // Storyboard that is never replaced.
    Storyboard *&storyboard = (*storyboards)[name];
    if (!storyboard)
        storyboard = new Storyboard;
    return *storyboard;
}

void Storyboard::registerScene(const QString &identifier, Factory factory)
{
    // Registering an identifier again replaces its earlier factory.
    m_factories.insert(identifier, std::move(factory));
}

ViewController *Storyboard::instantiateViewControllerWithIdentifier(const QString &identifier) const
{
    const auto it = m_factories.constFind(identifier);
    if (it == m_factories.constEnd()) {
        qWarning("Storyboard: no scene with the identifier %s", qPrintable(identifier));
        return nullptr;
    }
    ViewController *controller = (*it)();
    controller->m_storyboardIdentifier = identifier;
    return controller;
}

ViewController *Storyboard::instantiateInitialViewController() const
{
    // With no initial scene set, nothing is made and no warning is logged.
    return m_initial.isEmpty() ? nullptr : instantiateViewControllerWithIdentifier(m_initial);
}

} // namespace platform
