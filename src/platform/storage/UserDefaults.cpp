#include "platform/storage/UserDefaults.h"

#include "platform/foundation/ApplicationEnd.h"

#include <QCoreApplication>

namespace platform {

UserDefaults &UserDefaults::standard()
{
    // Never destroyed: the process can end by exit() while others still use it.
    static UserDefaults *const defaults = new UserDefaults;
    return *defaults;
}

UserDefaults::UserDefaults()
    : m_settings(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                             QCoreApplication::organizationName(),
                                             QCoreApplication::applicationName()))
{
    // The settings are never destroyed, so they are not written out on their way: what was set
    // reaches storage as the application object ends, at the latest.
    callBeforeTheApplicationEnds([] { standard().synchronize(); });
}

QVariant UserDefaults::objectForKey(const QString &key) const
{
    return m_settings->value(key);
}

bool UserDefaults::hasObjectForKey(const QString &key) const
{
    return m_settings->contains(key);
}

QString UserDefaults::stringForKey(const QString &key) const
{
    const QVariant value = m_settings->value(key);
    return value.canConvert<QString>() ? value.toString() : QString();
}

QJsonObject UserDefaults::dictionaryForKey(const QString &key) const
{
    const QVariant value = m_settings->value(key);
    if (value.typeId() == QMetaType::QVariantMap)
        return QJsonObject::fromVariantMap(value.toMap());
    return QJsonObject();
}

void UserDefaults::setObject(const QVariant &value, const QString &key)
{
    m_settings->setValue(key, value);
}

void UserDefaults::setString(const QString &value, const QString &key)
{
    m_settings->setValue(key, value);
}

void UserDefaults::setDictionary(const QJsonObject &value, const QString &key)
{
    m_settings->setValue(key, value.toVariantMap());
}

void UserDefaults::removeObjectForKey(const QString &key)
{
    m_settings->remove(key);
}

bool UserDefaults::synchronize()
{
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

void UserDefaults::resetForTesting(const QString &filePath)
{
    m_settings = std::make_unique<QSettings>(filePath, QSettings::IniFormat);
}

} // namespace platform
