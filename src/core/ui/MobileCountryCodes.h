#pragma once
// Country lists with dial codes, built from the platform's region names and the phone-number
// library: entries {"Country", "ISOCode", "DailCode"}.
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace platform {
class UserDefaults;
}

class MobileCountryCodes
{
public:
    static MobileCountryCodes &sharedInstance();

    // Every region with a calling code, named in the display locale ("en_UK" when the user
    // default "language" is "en", else "ar"), sorted by "Country".
    QList<QJsonObject> countryNamWithDialingCodes();
    // The country of the SIM's carrier; a desktop has no SIM, so the locale's country.
    QJsonObject currentCountry_ISOcode_UsingSIM();
    void sortSelectedCodes(QList<QJsonObject> &entries) const;

    platform::UserDefaults *defaults = nullptr;

    // The region's name in the display locale; the platform's English name where it has none in
    // that language.
    static QString displayName(const QString &regionCode, const QString &displayLocale);

private:
    MobileCountryCodes() = default;
};
