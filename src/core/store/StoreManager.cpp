/*
 * Keeps one process-wide StoreManager and fills it from backend dictionaries. shared() creates the
 * instance on first call, and the constructor asks the lookup given to setDelegateLookup for the
 * delegate and device id, so that lookup must be set before the first shared() for them to be
 * filled. The profile builders replace the current record and its raw dictionary. The request,
 * country and connection builders append to their lists with no duplicate check. The JSON writers
 * and the phone check keep no state.
 */
#include "core/store/StoreManager.h"

#include "platform/ui/Application.h"
#include "platform/foundation/Foundation.h"
#include "platform/services/PhoneNumberUtil.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

#include <QJsonDocument>

using platform::describe;

namespace {

// A function-local static pointer, returned by reference so that shared() and resetForTesting()
// can both replace it.
StoreManager *&instance()
{
    static StoreManager *store = nullptr;
    return store;
}

} // namespace

StoreManager *StoreManager::shared()
{
    // Creation happens on the first call, with no locking; this relies on the store being used
    // only from the main thread.
    if (!instance())
        instance() = new StoreManager;
    return instance();
}

void StoreManager::resetForTesting()
{
    // Deleting and nulling lets the next shared() build a new store, which runs the delegate
    // lookup again.
    delete instance();
    instance() = nullptr;
}

namespace {

StoreManager::DelegateLookup &delegateLookup()
{
    static StoreManager::DelegateLookup lookup;
    return lookup;
}

} // namespace

void StoreManager::setDelegateLookup(DelegateLookup lookup)
{
    delegateLookup() = std::move(lookup);
}

StoreManager::StoreManager()
{
    // An unset lookup leaves appDel null and DEVICE_ID empty; a set one is unpacked straight into
    // the two fields.
    if (const DelegateLookup &lookup = delegateLookup())
        std::tie(appDel, DEVICE_ID) = lookup();
}

void StoreManager::userProfile(const QJsonObject &data)
{
    auto model = std::make_shared<LoginModel>();
    model->customer_id = describe(data.value(QLatin1String("customer_id")));
    model->auth_key = describe(data.value(QLatin1String("auth_key")));
    model->refresh_token = describe(data.value(QLatin1String("refresh_token")));
    model->business_image = describe(data.value(QLatin1String("business_image")));
    // Any non-zero integer counts as a set password. The same reading is repeated below for the
    // store-wide flag, so the two always agree.
    model->is_password_set = platform::integerValue(data.value(QLatin1String("is_password_set"))) != 0;
    model->personal_image = describe(data.value(QLatin1String("personal_image")));
    model->default_profile = describe(data.value(QLatin1String("default_profile")));
    profile_model = model;
    setPassword_Yes_No = platform::integerValue(data.value(QLatin1String("is_password_set"))) != 0;
    global_login_data = data;
}

void StoreManager::RequestListUpdate(const QJsonObject &row)
{
    // requests_model always points at the latest row added, while Requests_list keeps them all;
    // the same row passed twice gives two entries.
    auto model = RequestlistModel::fromRow(row);
    requests_model = model;
    Requests_list.append(model);
}

void StoreManager::CountriesList(const QJsonObject &row)
{
    auto model = std::make_shared<CountryModel>();
    model->ids = describe(row.value(QLatin1String("id")));
    model->name = describe(row.value(QLatin1String("name")));
    model->nicename = describe(row.value(QLatin1String("nicename")));
    model->iso3 = describe(row.value(QLatin1String("iso3")));
    model->numcode = describe(row.value(QLatin1String("numcode")));
    model->phonecode = describe(row.value(QLatin1String("phonecode")));
    model->iso = describe(row.value(QLatin1String("iso")));
    // The record is only appended; country_model is left as it was.
    country_list.append(model);
}

void StoreManager::BusinessProfileUpdate(const QJsonObject &data)
{
    auto model = std::make_shared<BusinessProfileModel>();
    model->ids = describe(data.value(QLatin1String("id")));
    model->full_name = describe(data.value(QLatin1String("full_name")));
    // experience keeps the backend's JSON value itself, which is undefined when the key is
    // missing, rather than describe's text.
    model->experience = data.value(QLatin1String("experience"));
    model->company_name = describe(data.value(QLatin1String("company_name")));
    model->designation = describe(data.value(QLatin1String("designation")));
    model->professional_name = describe(data.value(QLatin1String("professional_name")));
    model->business_dial_code = describe(data.value(QLatin1String("business_dial_code")));
    model->business_email = describe(data.value(QLatin1String("business_email")));
    model->business_image = describe(data.value(QLatin1String("business_image")));
    model->business_mobile = describe(data.value(QLatin1String("business_mobile")));
    model->business_location = describe(data.value(QLatin1String("business_location")));
    business_profile_model = model;
    global_Business_profile = data;
}

void StoreManager::PersonalProfileUpdate(const QJsonObject &data)
{
    auto model = std::make_shared<PersonalProfileModel>();
    model->ids = describe(data.value(QLatin1String("id")));
    model->full_name = describe(data.value(QLatin1String("full_name")));
    model->hobbies = data.value(QLatin1String("hobbies"));
    model->gender_interests = data.value(QLatin1String("gender_interests"));
    model->location = describe(data.value(QLatin1String("location")));
    model->nick_name = describe(data.value(QLatin1String("nick_name")));
    model->email = describe(data.value(QLatin1String("email")));
    model->gender = describe(data.value(QLatin1String("gender")));
    model->personal_image = describe(data.value(QLatin1String("personal_image")));
    model->mobile = describe(data.value(QLatin1String("mobile")));
    model->rel_status = describe(data.value(QLatin1String("rel_status")));
    model->is_rel_open = describe(data.value(QLatin1String("is_rel_open")));
    personal_profile_model = model;
    global_Personal_profile = data;
}

void StoreManager::ConnectionsUpdate(const QJsonObject &row)
{
    auto model = std::make_shared<ConnectionsModel>(row);
    connections_model = model;
    Connections_list.append(model);
}

QString StoreManager::gettingJSONString_withDictionary(const QJsonObject &dictionary) const
{
    // Compact output has no whitespace, so an object with one key a of 1 becomes the one-line text
    // {"a":1}.
    return QString::fromUtf8(QJsonDocument(dictionary).toJson(QJsonDocument::Compact));
}

QString StoreManager::gettingJSONString_withArray(const QJsonArray &array) const
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

bool StoreManager::MobileNumberValidationDialCode(const QString &regionCode, const QString &number,
                                                  bool *toldTheUser) const
{
    QWidget *window = platform::Application::shared().window();
    const auto tell = [window, toldTheUser](const QString &text) {
        platform::Toast::show(window, text, 0.1);
        if (toldTheUser)
            *toldTheUser = true;
    };
    // Reset first, so the caller reads false on every path that returns without a toast.
    if (toldTheUser)
        *toldTheUser = false;
    if (number.isEmpty()) {
        tell(QStringLiteral("Please enter phone number"));
        return false;
    }
    // Only a parse error toasts. An Invalid result returns false silently, so a caller that sees
    // false with toldTheUser still false has to tell the user itself.
    switch (platform::PhoneNumberUtil::parse(number, regionCode)) {
    case platform::PhoneNumberUtil::Parse::Error:
        tell(QStringLiteral("Invalid mobile number"));
        return false;
    case platform::PhoneNumberUtil::Parse::Invalid:
        return false;
    case platform::PhoneNumberUtil::Parse::Valid:
        return true;
    }
    // Reached only for a result outside the three listed cases.
    return false;
}
