/*
 * Thin wrappers over libphonenumber's shared instance that convert between QString and
 * std::string. Region codes are upper-cased on the way in, so "gb" behaves like "GB".
 */
#include "platform/services/PhoneNumberUtil.h"

#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>

#include <set>

namespace platform {

using i18n::phonenumbers::PhoneNumber;
using Library = i18n::phonenumbers::PhoneNumberUtil;

PhoneNumberUtil::Parse PhoneNumberUtil::parse(const QString &number, const QString &defaultRegion)
{
    const Library *library = Library::GetInstance();
    PhoneNumber parsed;
    // Any parse failure gives Error. A number that parses but that the metadata rejects gives
    // Invalid.
    if (library->Parse(number.toStdString(), defaultRegion.toUpper().toStdString(), &parsed) != Library::NO_PARSING_ERROR)
        return Parse::Error;
    return library->IsValidNumber(parsed) ? Parse::Valid : Parse::Invalid;
}

int PhoneNumberUtil::countryCodeForRegion(const QString &region)
{
    // libphonenumber answers 0 for a region it does not know.
    return Library::GetInstance()->GetCountryCodeForRegion(region.toUpper().toStdString());
}

QString PhoneNumberUtil::regionCodeForCountryCode(int countryCode)
{
    std::string region;
    Library::GetInstance()->GetRegionCodeForCountryCode(countryCode, &region);
    return QString::fromStdString(region);
}

QStringList PhoneNumberUtil::supportedRegions()
{
    // The std::set keeps the codes unique and sorted, so the list comes back in ascending order.
    std::set<std::string> regions;
    Library::GetInstance()->GetSupportedRegions(&regions);
    QStringList result;
    for (const std::string &region : regions)
        result << QString::fromStdString(region);
    return result;
}

} // namespace platform
