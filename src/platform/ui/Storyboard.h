#pragma once
// A storyboard: a registry that makes a scene (a screen) by its identifier.
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

namespace platform {

class ViewController;

class Storyboard
{
public:
    using Factory = std::function<ViewController *()>;

    static Storyboard &named(const QString &name);

    void registerScene(const QString &identifier, Factory factory);
    void setInitialScene(const QString &identifier) { m_initial = identifier; }
    bool hasScene(const QString &identifier) const { return m_factories.contains(identifier); }
    QStringList sceneIdentifiers() const { return m_factories.keys(); }

    // A new controller for the scene; nullptr for an unknown identifier.
    ViewController *instantiateViewControllerWithIdentifier(const QString &identifier) const;
    ViewController *instantiateInitialViewController() const;

private:
    QHash<QString, Factory> m_factories;
    QString m_initial;
};

} // namespace platform
