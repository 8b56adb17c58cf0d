#pragma once
// The user defaults: small values kept across runs, on QSettings under the application's own
// organisation and name. Writes reach storage when the platform decides, or at synchronize().
#include <QJsonObject>
#include <QSettings>
#include <QString>
#include <QVariant>
#include <memory>

namespace platform {

class UserDefaults
{
public:
    static UserDefaults &standard();

    QVariant objectForKey(const QString &key) const;
    bool hasObjectForKey(const QString &key) const;
    QString stringForKey(const QString &key) const;           // "" when absent
    QJsonObject dictionaryForKey(const QString &key) const;   // empty when absent or not a dictionary

    void setObject(const QVariant &value, const QString &key);
    void setString(const QString &value, const QString &key);
    void setDictionary(const QJsonObject &value, const QString &key);
    void removeObjectForKey(const QString &key);

    // Forces every pending write to storage now.
    bool synchronize();

    // Tests point the defaults at a fresh file.
    void resetForTesting(const QString &filePath);

private:
    UserDefaults();
    std::unique_ptr<QSettings> m_settings;
};

} // namespace platform
