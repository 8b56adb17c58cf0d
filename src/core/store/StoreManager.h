#pragma once
// The session store: the signed-in user's tokens and identity, the lists that screens fill from
// backend answers, the hand-over values of the one-time-password flows and a few flags. One
// instance for the whole run; everything runs on the main thread.
#include "core/store/BusinessProfileModel.h"
#include "core/store/ConnectionsModel.h"
#include "core/store/CountryModel.h"
#include "core/store/LoginModel.h"
#include "core/store/PersonalProfileModel.h"
#include "core/store/RequestlistModel.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class AppDelegate;

class StoreManager : public QObject
{
    Q_OBJECT
public:
    static StoreManager *shared();
    // The application delegate and its device id, which the store copies when it is first made.
    // The delegate sits above the store, so it hands them down through this.
    using DelegateLookup = std::function<std::pair<AppDelegate *, QString>()>;
    static void setDelegateLookup(DelegateLookup lookup);

    // Record builders: each makes a record from a backend dictionary and files it.
    void userProfile(const QJsonObject &data);
    void RequestListUpdate(const QJsonObject &row);
    void CountriesList(const QJsonObject &row);
    void BusinessProfileUpdate(const QJsonObject &data);
    void PersonalProfileUpdate(const QJsonObject &data);
    void ConnectionsUpdate(const QJsonObject &row);

    // Compact JSON text of a dictionary or list; "" when it cannot be written.
    QString gettingJSONString_withDictionary(const QJsonObject &dictionary) const;
    QString gettingJSONString_withArray(const QJsonArray &array) const;

    // The phone check: toasts for an empty or unreadable number, then the library's validity.
    // toldTheUser, when given, says whether the check showed a toast of its own.
    bool MobileNumberValidationDialCode(const QString &regionCode, const QString &number,
                                        bool *toldTheUser = nullptr) const;

    // Fetches new tokens with the stored refresh token, then posts "UpdateToken" (or
    // "TokenExpired", or "TokenRefreshFailed") with the tag as object.
    void AuthenticationRefreshAPIAndType(const QString &tag);

    // Takes the tokens kept in the secure store into the session. While the store is still reading
    // them (a start with a stored session), they are taken when they arrive.
    void restoreTokensFromSecureStore();
    // The stored session's tokens are still on their way from the secure store.
    bool tokensLoading() const { return m_tokensPending; }
    // Runs `ready` once the tokens being restored are in the session (at once when none are on
    // their way), from the event loop and within the secure store's time bound.
    void whenTokensLoaded(QObject *context, std::function<void()> ready);
    // Both tokens are in the session: a signed-in session can run.
    bool hasSessionTokens() const { return !global_auth_key.isEmpty() && !global_refresh_token.isEmpty(); }

    // Fields, in the order the session is described.
    QList<QJsonObject> global_requests_list;
    QString str_user_id;                                   // none until start-up sets ""
    std::shared_ptr<LoginModel> profile_model;
    std::shared_ptr<RequestlistModel> requests_model;
    QList<std::shared_ptr<RequestlistModel>> Requests_list;
    std::shared_ptr<BusinessProfileModel> business_profile_model;
    std::shared_ptr<PersonalProfileModel> personal_profile_model;
    std::optional<QJsonObject> global_Business_profile;
    std::optional<QJsonObject> global_Personal_profile;
    bool global_update_value = false;
    std::shared_ptr<CountryModel> country_model;
    std::shared_ptr<ConnectionsModel> connections_model;
    QList<std::shared_ptr<ConnectionsModel>> Connections_list;
    std::optional<QJsonObject> global_connection_dict;
    QString global_business_image = QStringLiteral("");
    QString global_personal_image = QStringLiteral("");
    bool setPassword_Yes_No = false;
    QString change_phone_no = QStringLiteral("");
    QString change_dial_code = QStringLiteral("");
    QString change_country_code = QStringLiteral("");
    std::optional<QJsonObject> global_login_data;
    int set_default_profile = 3;
    QString global_register_forgot = QStringLiteral("1");
    bool global_mobile_verify = false;
    AppDelegate *appDel = nullptr;
    QString DEVICE_ID;
    QString global_OTP_id = QStringLiteral("");
    QString global_mobile_register = QStringLiteral("");
    QString global_mobile_register_dial_code = QStringLiteral(""); // the dial code that number was verified with
    QString global_refresh_token;                          // none until start-up sets ""
    QString global_auth_key;                               // none until start-up sets ""
    QList<std::shared_ptr<CountryModel>> country_list;

    // A new run of the application starts with a new store.
    static void resetForTesting();

private:
    StoreManager();
    void takeRestoredTokens();

    bool m_tokensPending = false;
};
