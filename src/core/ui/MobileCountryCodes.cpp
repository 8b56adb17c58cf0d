/*
 * Builds dial-code entries from the phone-number library's regions, names each country in a
 * display locale chosen from the stored "language" default, and sorts them by that name.
 * displayName falls back to the platform's English territory name, or to the upper-cased code when
 * the platform does not know the region.
 */
#include "core/ui/MobileCountryCodes.h"

#include "platform/services/PhoneNumberUtil.h"
#include "platform/storage/UserDefaults.h"

#include <QLocale>

namespace {

QJsonObject entry(const QString &regionCode, const QString &displayLocale)
{
    // An entry pairs the localized name, the upper-cased region code and the calling code with a
    // leading "+": region "fr" with calling code 33 gives ISOCode "FR" and DailCode "+33".
    return QJsonObject{
        {QStringLiteral("Country"), MobileCountryCodes::displayName(regionCode, displayLocale)},
        {QStringLiteral("ISOCode"), regionCode.toUpper()},
        {QStringLiteral("DailCode"),
         QStringLiteral("+%1").arg(platform::PhoneNumberUtil::countryCodeForRegion(regionCode))},
    };
}

} // namespace

MobileCountryCodes &MobileCountryCodes::sharedInstance()
{
    static MobileCountryCodes instance; // made once, safely, on first use
    return instance;
}

QString MobileCountryCodes::displayName(const QString &regionCode, const QString &displayLocale)
{
    const QLocale::Territory territory = QLocale::codeToTerritory(regionCode.toUpper());
    if (territory == QLocale::AnyTerritory)
        return regionCode.toUpper();
    // The platform names a region in a language only through a locale of that language there.
    const QLocale display(displayLocale);
    const QLocale named(display.language(), territory);
    // A native name is used only for a non-English display language whose locale QLocale really
    // resolves for that territory. Otherwise QLocale may have fallen back to another locale whose
    // name would be in a different language.
    if (display.language() != QLocale::English && named.language() == display.language()
        && named.territory() == territory && !named.nativeTerritoryName().isEmpty())
        return named.nativeTerritoryName();
    return QLocale::territoryToString(territory);
}

QList<QJsonObject> MobileCountryCodes::countryNamWithDialingCodes()
{
    defaults = &platform::UserDefaults::standard();
    const QString displayLocale = defaults->stringForKey(QStringLiteral("language")) == QLatin1String("en")
                                      ? QStringLiteral("en_UK")
                                      : QStringLiteral("ar");
    QList<QJsonObject> entries;
    for (const QString &region : platform::PhoneNumberUtil::supportedRegions()) {
        // Regions the library maps to calling code 0 are skipped, so no entry reads "+0".
        if (platform::PhoneNumberUtil::countryCodeForRegion(region) == 0)
            continue;
        entries.append(entry(region, displayLocale));
    }
    sortSelectedCodes(entries);
    return entries;
}

QJsonObject MobileCountryCodes::currentCountry_ISOcode_UsingSIM()
{
    // Takes the territory of the default locale and names it in English.
    const QString region = QLocale::territoryToCode(QLocale().territory());
    return entry(region, QStringLiteral("en_UK"));
}

void MobileCountryCodes::sortSelectedCodes(QList<QJsonObject> &entries) const
{
    // A stable sort keeps the library's order for equal names. QString::compare here compares code
    // points, not by locale rules.
    std::stable_sort(entries.begin(), entries.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(QLatin1String("Country")).toString().compare(b.value(QLatin1String("Country")).toString()) < 0;
    });
}
