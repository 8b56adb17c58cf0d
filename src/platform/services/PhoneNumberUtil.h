#pragma once
// The phone-number library (libphonenumber's numbering-plan metadata).
#include <QString>
#include <QStringList>

namespace platform {

class PhoneNumberUtil
{
public:
    enum class Parse { Error, Invalid, Valid };

    // Parses the text with the region as default region; tells a parse error apart from a parsed
    // number that the numbering plan does not accept.
    static Parse parse(const QString &number, const QString &defaultRegion);
    static int countryCodeForRegion(const QString &region);
    // The main region of a calling code ("GB" for 44, "US" for 1); "ZZ" for a code no region has.
    static QString regionCodeForCountryCode(int countryCode);
    static QStringList supportedRegions();
};

} // namespace platform
