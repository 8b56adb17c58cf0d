// Sign-in and token refresh.
#include "Endpoints.h"
#include "LocalBackend.h"

namespace {

// These are the only login_type values the login endpoint accepts.
const QString kLoginTypePassword = QStringLiteral("1");
const QString kLoginTypeFacebook = QStringLiteral("2");

// The user record with a fresh token pair: the data of the sign-in and refresh answers.
QJsonObject signedInData(const Account &account, const TokenStore::Pair &tokens)
{
    // The answer is a copy of the stored record with the new token pair added, so the stored
    // account record never holds tokens.
    QJsonObject data = account.record;
    data.insert(QStringLiteral("auth_key"), tokens.accessToken);
    data.insert(QStringLiteral("refresh_token"), tokens.refreshToken);
    return data;
}

// One message for every storage failure, whether it happens while issuing tokens, adding an
// account or saving one.
const QString kNotStored = QStringLiteral("Something went wrong, please try again");

BackendReply signedIn(BackendState &state, const Account &account)
{
    const TokenStore::Pair tokens = state.tokens().issue(account.customerId());
    // An empty access token is how the token store reports that the pair could not be issued, so
    // the sign-in fails instead of answering with no token.
    if (tokens.accessToken.isEmpty())
        return BackendReply::failure(BackendCode::StorageFailed, kNotStored);
    return BackendReply::success(signedInData(account, tokens), QStringLiteral("Login successful"));
}

BackendReply invalidInput(const QString &message)
{
    return BackendReply::failure(BackendCode::InvalidInput, message);
}

BackendReply passwordLogin(BackendState &state, const ReceivedRequest &request)
{
    // The user name and dial code are trimmed, but the password is not: spaces in a password
    // count.
    const QString userName = request.field(QStringLiteral("user_name")).trimmed();
    const QString password = request.field(QStringLiteral("password"));
    const QString dialCode = request.field(QStringLiteral("dial_code")).trimmed();
    if (userName.isEmpty())
        return invalidInput(QStringLiteral("Please enter your mobile number or email"));
    if (password.isEmpty())
        return invalidInput(QStringLiteral("Please enter your password"));

    // A dial code means phone mode; without one the user name is an e-mail address.
    Account *account = dialCode.isEmpty() ? state.accountByEmail(userName)
                                          : state.accountByMobile(dialCode, userName);
    // One answer for every miss, and the same bound for a name that names no account, so the
    // answers do not tell which accounts exist.
    const PasswordAttempts::Verdict verdict =
        state.passwordAttempts().check(account, password, PasswordAttempts::typedName(dialCode, userName));
    // The wait is checked before the verdict, so during a lockout even the right password is
    // refused and the answer does not reveal whether it was right.
    if (verdict.secondsToWait > 0)
        return BackendReply::tooManyAttempts(QStringLiteral("to sign in to this account"), verdict.secondsToWait);
    if (!verdict.right)
        return BackendReply::failure(BackendCode::InvalidCredentials, QStringLiteral("Invalid user name or password"));
    // The account is only dereferenced after a right verdict.
    return signedIn(state, *account);
}

BackendReply facebookLogin(BackendState &state, const ReceivedRequest &request)
{
    const QString facebookId = request.field(QStringLiteral("login_id")).trimmed();
    const QString accessToken = request.field(QStringLiteral("access_token"));
    if (facebookId.isEmpty())
        return invalidInput(QStringLiteral("Facebook id is missing"));
    // The claimed identity counts only when the provider's token backs it.
    if (!state.facebookTokenMatches(accessToken, facebookId))
        return BackendReply::failure(BackendCode::InvalidCredentials,
                                     QStringLiteral("Facebook sign-in could not be verified"));

    Account *account = state.accountByFacebookId(facebookId);
    // When no account has this Facebook id, one is made from the sign-in fields, with no password
    // and no phone number.
    if (!account) {
        const QString email = request.field(QStringLiteral("user_name")).trimmed();
        // The user name is kept as the e-mail only when it contains "@".
        QJsonObject record{
            {QStringLiteral("full_name"), request.field(QStringLiteral("full_name")).trimmed()},
            {QStringLiteral("email"), email.contains(QLatin1Char('@')) ? email : QString()},
            {QStringLiteral("dial_code"), QString()},
            {QStringLiteral("mobile"), QString()},
            {QStringLiteral("personal_image"), QString()},
            {QStringLiteral("business_image"), QString()},
            {QStringLiteral("default_profile"), 3},
            {QStringLiteral("is_password_set"), 0},
        };
        account = state.addAccount(record);
        if (!account)
            return BackendReply::failure(BackendCode::StorageFailed, kNotStored);
        // The Facebook id and user id are set only after addAccount, because the user id is built
        // from the customer id it assigns.
        account->facebookId = facebookId;
        // The customer id is zero-padded to at least four digits: 7 becomes "QV-0007", while 12345
        // becomes "QV-12345".
        account->record.insert(QStringLiteral("user_id"),
                               QStringLiteral("QV-%1").arg(account->customerId().toLongLong(), 4, 10,
                                                           QLatin1Char('0')));
        // The account is saved again so that the Facebook id and user id set after adding it are
        // stored too.
        if (!state.saveAccount(*account))
            return BackendReply::failure(BackendCode::StorageFailed, kNotStored);
    }
    return signedIn(state, *account);
}

} // namespace

void registerAccountEndpoints(LocalBackend &backend)
{
    BackendState &state = backend.state();

    // The lambdas keep a reference to the backend's state, so the state must live as long as these
    // endpoints can be called.
    backend.addEndpoint(QStringLiteral("login"), QHttpServerRequest::Method::Post,
                        LocalBackend::Access::Public, [&state](const ReceivedRequest &request) {
                            const QString loginType =
                                request.field(QStringLiteral("login_type")).trimmed();
                            if (loginType == kLoginTypePassword)
                                return passwordLogin(state, request);
                            if (loginType == kLoginTypeFacebook)
                                return facebookLogin(state, request);
                            // Any other value, including a missing or empty one, is refused as
                            // invalid input.
                            return invalidInput(QStringLiteral("Invalid login type"));
                        });

    // The refresh carries no access token: the refresh token is the credential.
    backend.addEndpoint(
        QStringLiteral("getToken"), QHttpServerRequest::Method::Get, LocalBackend::Access::Public,
        [&state](const ReceivedRequest &request) {
            const QString customerId = request.queryValue(QStringLiteral("customer_id"));
            // An unknown customer id skips the rotation altogether, so a refresh token is only
            // ever tried against an account that exists.
            const Account *account = state.accountById(customerId);
            const auto tokens =
                account ? state.tokens().rotate(request.queryValue(QStringLiteral("refresh_token")),
                                                customerId)
                        : std::nullopt;
            // An unknown customer and a refused refresh token get the same answer.
            if (!tokens)
                return BackendReply::failure(BackendCode::RefreshRefused,
                                             QStringLiteral("Session expired, please sign in again"));
            // The refresh answer has the same shape as the sign-in answer: the account record with
            // the newly rotated token pair.
            return BackendReply::success(signedInData(*account, *tokens),
                                         QStringLiteral("Token updated"));
        });
}
