// One-time passwords and registration: a code goes by SMS to a number ("sendOtp" for a new account
// or a phone change, "generateOtp" for a forgotten password), "verifyOtp" turns the right code into
// an otp_id, and "register" spends that otp_id on an account for the same number. No answer ever
// carries the code itself.
#include "Endpoints.h"
#include "LocalBackend.h"
#include "PasswordHash.h"

#include <QRegularExpression>

namespace {

using Purpose = OneTimePasswords::Purpose;

// Every input refusal in this file is the InvalidInput envelope carrying the given message.
BackendReply invalidInput(const QString &message)
{
    return BackendReply::failure(BackendCode::InvalidInput, message);
}

bool isNumber(const QString &text)
{
    // One to fifteen ASCII digits and nothing else: "+44" and "7700 900123" are both refused.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,15}$"));
    return digits.match(text).hasMatch();
}

// Both parts of a phone number, or the refusal to give.
std::optional<BackendReply> numberRefusal(const QString &dialCode, const QString &mobile)
{
    // Emptiness is tested first, so a missing field gets the "Please enter" message rather than
    // "Invalid".
    if (mobile.isEmpty() || dialCode.isEmpty())
        return invalidInput(QStringLiteral("Please enter mobile number and country code"));
    if (!isNumber(mobile) || !isNumber(dialCode))
        return invalidInput(QStringLiteral("Invalid mobile number"));
    return std::nullopt;
}

const QString kSent = QStringLiteral("OTP sent to your mobile number");
const QString kNotStored = QStringLiteral("Something went wrong, please try again");

// The same answer whether the number's count or its account's is full.
BackendReply numberWaits(int secondsToWait)
{
    // The seconds come from the caller, the longest wait across the number's and the account's
    // counts.
    return BackendReply::tooManyAttempts(QStringLiteral("for this mobile number"), secondsToWait);
}

BackendReply sendOtp(BackendState &state, const ReceivedRequest &request)
{
    // With a customer id the number is to replace that customer's own, for the caller's own id only
    // (signed in: request.customerId); without, it is for a new account. Another's id and an id of
    // no account get one answer, before anything of the account is counted or told.
    const QString customerId = request.field(QStringLiteral("customer_id")).trimmed();
    if (!customerId.isEmpty() && (customerId != request.customerId || !state.accountById(customerId)))
        return BackendReply::failure(BackendCode::NotSignedIn, QStringLiteral("Please sign in to change your mobile number"));
    const QString mobile = request.field(QStringLiteral("mobile_no")).trimmed();
    const QString dialCode = request.field(QStringLiteral("dial_code")).trimmed();
    if (auto refusal = numberRefusal(dialCode, mobile))
        return *refusal;
    // The holder is compared with the caller's id: for a new account (empty id) any holder refuses
    // the number; for a change, only a holder other than the caller does.
    const Account *holder = state.accountByMobile(dialCode, mobile);
    if (holder && holder->customerId() != customerId)
        return invalidInput(QStringLiteral("This mobile number is already registered"));
    OneTimePasswords &codes = state.oneTimePasswords();
    // The purpose follows the customer id: empty means Register, otherwise ChangePhone, and that
    // id also feeds the account's own send count.
    if (!codes.send(customerId.isEmpty() ? Purpose::Register : Purpose::ChangePhone, dialCode, mobile, customerId))
        return numberWaits(codes.secondsToWait(dialCode, mobile, customerId));
    return BackendReply::success(QJsonObject(), kSent);
}

BackendReply generateOtp(BackendState &state, const ReceivedRequest &request)
{
    // The number field is "mobile" here, but "mobile_no" in sendOtp and verifyOtp.
    const QString mobile = request.field(QStringLiteral("mobile")).trimmed();
    const QString dialCode = request.field(QStringLiteral("dial_code")).trimmed();
    if (auto refusal = numberRefusal(dialCode, mobile))
        return *refusal;
    const Account *holder = state.accountByMobile(dialCode, mobile);
    // A forgotten-password code needs a registered number; the holder's id is counted as the
    // account.
    if (!holder)
        return invalidInput(QStringLiteral("This mobile number is not registered"));
    OneTimePasswords &codes = state.oneTimePasswords();
    if (!codes.send(Purpose::ForgotPassword, dialCode, mobile, holder->customerId()))
        return numberWaits(codes.secondsToWait(dialCode, mobile, holder->customerId()));
    return BackendReply::success(QJsonObject(), kSent);
}

BackendReply verifyOtp(BackendState &state, const ReceivedRequest &request)
{
    const QString dialCode = request.field(QStringLiteral("dial_code")).trimmed();
    const QString mobile = request.field(QStringLiteral("mobile_no")).trimmed();
    // The code is passed as typed, not trimmed, so a stray space makes it Wrong.
    const OneTimePasswords::Verification verification =
        state.oneTimePasswords().verify(dialCode, mobile, request.field(QStringLiteral("otp")));
    switch (verification.check) {
    case OneTimePasswords::Check::Verified:
        // This otp_id is what register later spends, once.
        return BackendReply::success(QJsonObject{{QStringLiteral("otp_id"), verification.otpId}},
                                     QStringLiteral("OTP verified successfully"));
    case OneTimePasswords::Check::Wrong:
        return invalidInput(QStringLiteral("Invalid OTP"));
    case OneTimePasswords::Check::Expired:
        return invalidInput(QStringLiteral("OTP has expired, please request a new one"));
    case OneTimePasswords::Check::TooManyTries:
        return invalidInput(QStringLiteral("Too many wrong attempts, please request a new OTP"));
    case OneTimePasswords::Check::Throttled:
        return numberWaits(verification.secondsToWait);
    // NoneSent falls through to the return below the switch.
    case OneTimePasswords::Check::NoneSent:
        break;
    }
    return invalidInput(QStringLiteral("No OTP was sent to this number, please request one"));
}

BackendReply registerAccount(BackendState &state, const ReceivedRequest &request)
{
    const QString fullName = request.field(QStringLiteral("full_name")).trimmed();
    const QString email = request.field(QStringLiteral("email")).trimmed();
    const QString mobile = request.field(QStringLiteral("mobile")).trimmed();
    const QString dialCode = request.field(QStringLiteral("dial_code")).trimmed();
    // Not trimmed: leading or trailing spaces are part of the password, and confirm_password must
    // match exactly.
    const QString password = request.field(QStringLiteral("password"));
    if (fullName.isEmpty() || email.isEmpty() || password.isEmpty())
        return invalidInput(QStringLiteral("Please fill all details"));
    if (auto refusal = numberRefusal(dialCode, mobile))
        return *refusal;
    if (password != request.field(QStringLiteral("confirm_password")))
        return invalidInput(QStringLiteral("Password mis-match"));
    if (!email.contains(QLatin1Char('@')))
        return invalidInput(QStringLiteral("Invalid email address"));
    // Duplicates are checked before the otp_id is spent, so a refusal here leaves a verified code
    // usable until it expires.
    if (state.accountByMobile(dialCode, mobile))
        return invalidInput(QStringLiteral("This mobile number is already registered"));
    if (state.accountByEmail(email))
        return invalidInput(QStringLiteral("This email is already registered"));
    // spend requires purpose Register and the same number's digits, and removes the otp_id on
    // success, so it is gone before addAccount runs below.
    if (!state.oneTimePasswords().spend(request.field(QStringLiteral("otp_id")), Purpose::Register,
                                        OneTimePasswords::Number{dialCode, mobile}))
        return invalidInput(QStringLiteral("Mobile number not verified, please verify it."));

    Account *account = state.addAccount(QJsonObject{
        {QStringLiteral("full_name"), fullName},
        {QStringLiteral("email"), email},
        {QStringLiteral("dial_code"), dialCode},
        {QStringLiteral("mobile"), mobile},
        {QStringLiteral("personal_image"), QString()},
        {QStringLiteral("business_image"), QString()},
        {QStringLiteral("default_profile"), 3},
        {QStringLiteral("is_password_set"), 1},
    });
    if (!account)
        return BackendReply::failure(BackendCode::StorageFailed, kNotStored);
    // The hash and user_id are set on the account object and only then written by saveAccount.
    account->passwordHash = PasswordHash::make(password);
    // Customer id "7" gives "QV-0007"; width 4 is a minimum, so "12345" gives "QV-12345", and a
    // non-numeric id converts to 0.
    account->record.insert(QStringLiteral("user_id"),
                           QStringLiteral("QV-%1").arg(account->customerId().toLongLong(), 4, 10, QLatin1Char('0')));
    if (!state.saveAccount(*account))
        return BackendReply::failure(BackendCode::StorageFailed, kNotStored);
    // Tokens are issued at once, so the client is already signed in despite the message.
    const TokenStore::Pair tokens = state.tokens().issue(account->customerId());
    return BackendReply::success(QJsonObject{{QStringLiteral("auth_key"), tokens.accessToken},
                                             {QStringLiteral("refresh_token"), tokens.refreshToken}},
                                 QStringLiteral("Registration successful, please sign in"));
}

} // namespace

// All four endpoints take POST only; sendOtp is CustomerNamed, so request.customerId is the
// caller's when the form names a customer, and the rest are public.
void registerOneTimePasswordEndpoints(LocalBackend &backend)
{
    BackendState &state = backend.state();
    using Access = LocalBackend::Access;
    // Wraps a free function taking the state into a Handler; state is a member of backend, so the
    // captured reference lives as long as the backend does.
    const auto add = [&backend, &state](const QString &name, BackendReply (*handler)(BackendState &, const ReceivedRequest &),
                                        Access access = Access::Public) {
        backend.addEndpoint(name, QHttpServerRequest::Method::Post, access,
                            [&state, handler](const ReceivedRequest &request) { return handler(state, request); });
    };
    add(QStringLiteral("sendOtp"), sendOtp, Access::CustomerNamed);
    add(QStringLiteral("generateOtp"), generateOtp);
    add(QStringLiteral("verifyOtp"), verifyOtp);
    add(QStringLiteral("register"), registerAccount);
}
