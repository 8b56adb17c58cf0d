// Passwords: a new one after a forgotten-password verification ("updatePassword"), a first one for
// an account that has none ("setPassword"), and a change that proves the current one
// ("changePassword"). Passwords are kept as salted hashes only.
#include "Endpoints.h"
#include "LocalBackend.h"
#include "PasswordHash.h"

namespace {

// Every form refusal in these endpoints answers with the same code; only the message differs.
BackendReply invalidInput(const QString &message)
{
    return BackendReply::failure(BackendCode::InvalidInput, message);
}

const QString kNotStored = QStringLiteral("Something went wrong, please try again");

// Every value of a key, in the order sent: "changePassword" sends "confirm_password" twice.
QStringList fieldValues(const ReceivedRequest &request, const QString &name)
{
    // request.field gives one value, so the repeated key is gathered here in form order. A missing
    // key gives an empty list.
    QStringList values;
    for (const auto &field : request.formFields)
        if (field.first == name)
            values.append(field.second);
    return values;
}

std::optional<BackendReply> newPasswordRefusal(const QString &password, const QString &confirmation)
{
    // Emptiness is checked before equality, so two empty fields read as missing rather than as a
    // mismatch.
    if (password.isEmpty() || confirmation.isEmpty())
        return invalidInput(QStringLiteral("Please fill all details"));
    if (password != confirmation)
        return invalidInput(QStringLiteral("Password mis-match"));
    return std::nullopt;
}

BackendReply storePassword(BackendState &state, Account &account, const QString &password, const QString &message)
{
    // Each call draws a fresh salt at the default iterations. The is_password_set flag tells
    // clients that a password now exists.
    account.passwordHash = PasswordHash::make(password);
    account.record.insert(QStringLiteral("is_password_set"), 1);
    if (!state.saveAccount(account))
        return BackendReply::failure(BackendCode::StorageFailed, kNotStored);
    return BackendReply::success(QJsonObject(), message);
}

BackendReply updatePassword(BackendState &state, const ReceivedRequest &request)
{
    const QString password = request.field(QStringLiteral("password"));
    // The form is checked before the verification is spent, so a typing mistake leaves the otp_id
    // usable for another try.
    if (auto refusal = newPasswordRefusal(password, request.field(QStringLiteral("confirm_password"))))
        return *refusal;
    // Neither a number nor a customer is demanded by spend here. The account is whichever one
    // holds the verified number when it is spent.
    const auto verified = state.oneTimePasswords().spend(request.field(QStringLiteral("otp_id")),
                                                         OneTimePasswords::Purpose::ForgotPassword);
    Account *account = verified ? state.accountByMobile(verified->dialCode, verified->mobile) : nullptr;
    // A missing verification and a number with no account get the same answer.
    if (!account)
        return invalidInput(QStringLiteral("Your verification has expired, please request a new OTP"));
    return storePassword(state, *account, password, QStringLiteral("Password updated successfully, please sign in"));
}

BackendReply setPassword(BackendState &state, const ReceivedRequest &request)
{
    const QString password = request.field(QStringLiteral("password"));
    if (auto refusal = newPasswordRefusal(password, request.field(QStringLiteral("confirm_password"))))
        return *refusal;
    Account *account = state.accountById(request.customerId);
    if (!account)
        return BackendReply::failure(BackendCode::NotSignedIn, QStringLiteral("Please sign in"));
    // Replacing a password needs the current one: that is "changePassword".
    if (!account->passwordHash.isEmpty())
        return invalidInput(QStringLiteral("Your password is already set"));
    return storePassword(state, *account, password, QStringLiteral("Password set successfully"));
}

BackendReply changePassword(BackendState &state, const ReceivedRequest &request)
{
    const QString password = request.field(QStringLiteral("password"));
    const QStringList confirmations = fieldValues(request, QStringLiteral("confirm_password"));
    // The first "confirm_password" confirms the new password and the second is the current one.
    // value() gives an empty string when the form has fewer, so a single field ends in "Please
    // fill all details".
    const QString confirmation = confirmations.value(0);
    const QString current = confirmations.value(1);
    if (auto refusal = newPasswordRefusal(password, confirmation))
        return *refusal;
    if (current.isEmpty())
        return invalidInput(QStringLiteral("Please fill all details"));
    Account *account = state.accountById(request.customerId);
    if (!account)
        return BackendReply::failure(BackendCode::NotSignedIn, QStringLiteral("Please sign in"));
    // Wrong current passwords count with the account's wrong sign-ins, and share their bound.
    const PasswordAttempts::Verdict verdict = state.passwordAttempts().check(account, current);
    // With no typed name, only the account's count applies. A wait means the current password was
    // not judged at all.
    if (verdict.secondsToWait > 0)
        return BackendReply::tooManyAttempts(QStringLiteral("with the current password"), verdict.secondsToWait);
    if (!verdict.right)
        return invalidInput(QStringLiteral("Current password is incorrect"));
    return storePassword(state, *account, password, QStringLiteral("Password changed successfully"));
}

} // namespace

void registerPasswordEndpoints(LocalBackend &backend)
{
    BackendState &state = backend.state();
    // Each registered endpoint keeps the handler pointer by value and a reference to the backend's
    // state, and forwards every POST to handler(state, request).
    const auto add = [&backend, &state](const QString &name, LocalBackend::Access access,
                                        BackendReply (*handler)(BackendState &, const ReceivedRequest &)) {
        backend.addEndpoint(name, QHttpServerRequest::Method::Post, access,
                            [&state, handler](const ReceivedRequest &request) { return handler(state, request); });
    };
    // updatePassword is public because its caller has forgotten the password. The other two need a
    // signed-in customer, whose id the handlers read from the request.
    add(QStringLiteral("updatePassword"), LocalBackend::Access::Public, updatePassword);
    add(QStringLiteral("setPassword"), LocalBackend::Access::SignedIn, setPassword);
    add(QStringLiteral("changePassword"), LocalBackend::Access::SignedIn, changePassword);
}
