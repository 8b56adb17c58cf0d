// The signed-in user's own friendly card: the form ("updatePersonalProfile"), the phone number once
// a one-time password has verified it ("updateMobile"), the photo ("updatePersonalImage") and the
// friendly status with its image ("updateFriendlyCard").
#include "Endpoints.h"
#include "LocalBackend.h"
#include "OwnCardChanges.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <optional>

namespace {

// These limits are counted in characters of the trimmed text.
constexpr qsizetype kMaxText = 200;        // a name, an e-mail address, a location, one hobby
constexpr qsizetype kMaxStatus = 1000;     // the friendly status
constexpr qsizetype kMaxHobbies = 50;
// This limit is compared with the character count of the "data" field before any parsing.
constexpr qsizetype kMaxDataBytes = 64 * 1024;

BackendReply invalidInput(const QString &message)
{
    return BackendReply::failure(BackendCode::InvalidInput, message);
}

// A JSON text, or a number written as its decimal digits; nothing else.
std::optional<QString> textOf(const QJsonValue &value)
{
    // A JSON number goes through BackendState::idText; an empty result there means the value is
    // not taken as text.
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const QString id = BackendState::idText(value);
        if (!id.isEmpty())
            return id;
    }
    return std::nullopt;
}

bool isDigits(const QString &text)
{
    // One to nine digits, so the toInt calls below stay within an int: at most 999999999.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    return digits.match(text).hasMatch();
}

// The gender-interest ids "1" to "10", each once, in the order given.
std::optional<QJsonArray> genderInterests(const QJsonValue &value)
{
    // Anything but an array is refused. An empty array is accepted and stores no interests.
    if (!value.isArray())
        return std::nullopt;
    QJsonArray ids;
    for (const QJsonValue &entry : value.toArray()) {
        const std::optional<QString> id = textOf(entry);
        // One bad entry refuses the whole list, e.g. [2, "11"] fails on "11".
        if (!id || !isDigits(*id) || id->toInt() < 1 || id->toInt() > 10)
            return std::nullopt;
        // Duplicates are dropped and the first position is kept: [2, "2", 5] gives ["2", "5"].
        if (!ids.contains(*id))
            ids.append(*id);
    }
    return ids;
}

std::optional<QJsonArray> hobbies(const QJsonValue &value)
{
    // The count is checked before any entry, so an array of 51 entries is refused whatever it
    // holds.
    if (!value.isArray() || value.toArray().size() > kMaxHobbies)
        return std::nullopt;
    QJsonArray list;
    for (const QJsonValue &entry : value.toArray()) {
        // A non-string entry becomes an empty string here, and the check below refuses it. Strings
        // are stored trimmed.
        const QString hobby = entry.toString().trimmed();
        if (!entry.isString() || hobby.isEmpty() || hobby.size() > kMaxText)
            return std::nullopt;
        list.append(hobby);
    }
    return list;
}

BackendReply updatePersonalProfile(BackendState &state, const ReceivedRequest &request)
{
    Account *account = state.accountById(request.customerId);
    if (!account)
        return unknownCustomer();
    const QString dataText = request.field(QStringLiteral("data"));
    if (dataText.size() > kMaxDataBytes)
        return invalidInput(QStringLiteral("The card is too large"));
    // Malformed JSON, a JSON array and an empty object all come out as an empty object, and all
    // get the one refusal.
    const QJsonObject data = QJsonDocument::fromJson(dataText.toUtf8()).object();
    if (data.isEmpty())
        return invalidInput(QStringLiteral("Please send the card as \"data\""));

    QHash<QString, QString> texts;
    // The four texts are checked in this order. The first one missing or too long names the
    // refusal, e.g. "email is too long".
    for (const char *key : {"full_name", "nick_name", "email", "location"}) {
        const QString text = data.value(QLatin1String(key)).toString().trimmed();
        if (text.isEmpty())
            return invalidInput(QStringLiteral("Please enter all fields"));
        if (text.size() > kMaxText)
            return invalidInput(QStringLiteral("%1 is too long").arg(QLatin1String(key)));
        texts.insert(QLatin1String(key), text);
    }
    static const QRegularExpression address(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    if (!address.match(texts.value(QStringLiteral("email"))).hasMatch())
        return invalidInput(QStringLiteral("Invalid email address"));
    const Account *holder = state.accountByEmail(texts.value(QStringLiteral("email")));
    // The caller's own address may be sent again unchanged; only another account holding it
    // refuses the save.
    if (holder && holder->customerId() != account->customerId())
        return invalidInput(QStringLiteral("This email is already registered"));
    // The card names its personal number "business_mobile". It changes only through a verified
    // one-time password ("updateMobile"), never by a save.
    const QString mobile = textOf(data.value(QStringLiteral("business_mobile"))).value_or(QString()).trimmed();
    // The form must repeat the number already stored, compared as text, or the whole save is
    // refused.
    if (mobile != account->record.value(QStringLiteral("mobile")).toString())
        return invalidInput(QStringLiteral("Please verify phone number"));
    const std::optional<QJsonArray> hobbyList = hobbies(data.value(QStringLiteral("hobbies")));
    if (!hobbyList)
        return invalidInput(QStringLiteral("Please enter hobbies"));
    const std::optional<QJsonArray> genders = genderInterests(data.value(QStringLiteral("gender_interests")));
    if (!genders)
        return invalidInput(QStringLiteral("Invalid gender interests"));
    const std::optional<QString> relStatus = textOf(data.value(QStringLiteral("rel_status")));
    const std::optional<QString> relOpen = textOf(data.value(QStringLiteral("is_rel_open")));
    // rel_status must be "0" or "1", while is_rel_open only needs to be 1 to 9 digits. Both
    // numbers and strings pass through textOf.
    if (!relStatus || (*relStatus != QLatin1String("0") && *relStatus != QLatin1String("1")) || !relOpen
        || !isDigits(*relOpen))
        return invalidInput(QStringLiteral("Invalid relationship status"));

    // Changes go to a copy that is assigned back only after a successful save, so a refused save
    // leaves the live account as it was.
    Account changed = *account;
    changed.record.insert(QStringLiteral("full_name"), texts.value(QStringLiteral("full_name")));
    changed.record.insert(QStringLiteral("email"), texts.value(QStringLiteral("email")));
    changed.personalCard.insert(QStringLiteral("nick_name"), texts.value(QStringLiteral("nick_name")));
    changed.personalCard.insert(QStringLiteral("location"), texts.value(QStringLiteral("location")));
    changed.personalCard.insert(QStringLiteral("hobbies"), *hobbyList);
    changed.personalCard.insert(QStringLiteral("gender_interests"), *genders);
    changed.personalCard.insert(QStringLiteral("rel_status"), *relStatus);
    changed.personalCard.insert(QStringLiteral("is_rel_open"), *relOpen);
    if (!state.saveAccount(changed))
        return storageFailed();
    *account = changed;
    return BackendReply::success(QJsonObject(), QStringLiteral("Profile updated successfully"));
}

// The number verified by the otp_id becomes the caller's own, if the code was asked for the caller.
BackendReply updateMobile(BackendState &state, const ReceivedRequest &request)
{
    Account *account = state.accountById(request.customerId);
    if (!account)
        return unknownCustomer();
    // The otp_id is trimmed. The verification must be for ChangePhone and asked for this customer,
    // and no number is demanded because the verified one is the new number.
    const std::optional<OneTimePasswords::Verified> verified =
        state.oneTimePasswords().spend(request.field(QStringLiteral("otp_id")).trimmed(),
                                       OneTimePasswords::Purpose::ChangePhone, std::nullopt, account->customerId());
    if (!verified)
        return invalidInput(QStringLiteral("Mobile number not verified, please verify it."));
    const Account *holder = state.accountByMobile(verified->dialCode, verified->mobile);
    // The caller's own current number passes; a number another account holds refuses the change.
    if (holder && holder->customerId() != account->customerId())
        return invalidInput(QStringLiteral("This mobile number is already registered"));
    Account changed = *account;
    changed.record.insert(QStringLiteral("dial_code"), verified->dialCode);
    changed.record.insert(QStringLiteral("mobile"), verified->mobile);
    if (!state.saveAccount(changed))
        return storageFailed();
    *account = changed;
    // The reply echoes the verified dial code and number.
    return BackendReply::success(QJsonObject{{QStringLiteral("dial_code"), verified->dialCode},
                                             {QStringLiteral("mobile"), verified->mobile}},
                                 QStringLiteral("Mobile number updated successfully"));
}

BackendReply updatePersonalImage(BackendState &state, const ReceivedRequest &request)
{
    // The path is stored under "personal_image" in the account record and answered under the same
    // key. The old photo goes once the save succeeds.
    return replaceImage(
        state, request, QStringLiteral("personal_image"),
        [](Account &account, const QString &path) { account.record.insert(QStringLiteral("personal_image"), path); },
        QStringLiteral("Profile image updated successfully"));
}

// "remove_image" "1" drops the status image; otherwise an image part replaces it and its absence
// keeps it. The status text is set either way.
BackendReply updateFriendlyCard(BackendState &state, const ReceivedRequest &request)
{
    Account *account = state.accountById(request.customerId);
    if (!account)
        return unknownCustomer();
    const QString status = request.field(QStringLiteral("friendly_status"));
    if (status.size() > kMaxStatus)
        return invalidInput(QStringLiteral("The status is too long"));
    const QString remove = request.field(QStringLiteral("remove_image"));
    // Only "", "0" and "1" are allowed. "" and "0" both mean the image is kept or replaced.
    if (!remove.isEmpty() && remove != QLatin1String("0") && remove != QLatin1String("1"))
        return invalidInput(QStringLiteral("Invalid remove_image"));

    // The value starts as the current image, so with neither a removal nor an image part it is
    // written back unchanged.
    QJsonValue image = account->personalCard.value(QStringLiteral("friendly_card"));
    if (remove == QLatin1String("1")) {
        // An empty string, not a removed key, marks no image. changeAccount then removes the old
        // file because no account names it any more.
        image = QString();
    } else if (hasImagePart(request)) {
        // The upload is stored before the account changes. A refused save removes it again inside
        // changeAccount.
        const auto stored = storeUploadedImage(state, request);
        if (const auto *refusal = std::get_if<BackendReply>(&stored))
            return *refusal;
        image = std::get<QString>(stored);
    }
    return changeAccount(
        state, request.customerId,
        [&image, &status](Account &changed) {
            changed.personalCard.insert(QStringLiteral("friendly_card"), image);
            changed.personalCard.insert(QStringLiteral("friendly_status"), status);
        },
        QJsonObject{{QStringLiteral("friendly_status"), status}, {QStringLiteral("friendly_card"), image}},
        remove == QLatin1String("1") ? QStringLiteral("Status image removed successfully")
                                     : QStringLiteral("Status updated successfully"));
}

} // namespace

void registerPersonalCardEndpoints(LocalBackend &backend)
{
    BackendState &state = backend.state();
    // All four endpoints are POST and need a signed-in caller.
    const auto add = [&backend, &state](const QString &name, BackendReply (*handler)(BackendState &, const ReceivedRequest &)) {
        backend.addEndpoint(name, QHttpServerRequest::Method::Post, LocalBackend::Access::SignedIn,
                            [&state, handler](const ReceivedRequest &request) { return handler(state, request); });
    };
    add(QStringLiteral("updatePersonalProfile"), updatePersonalProfile);
    add(QStringLiteral("updateMobile"), updateMobile);
    add(QStringLiteral("updatePersonalImage"), updatePersonalImage);
    add(QStringLiteral("updateFriendlyCard"), updateFriendlyCard);
    // Only the two upload endpoints get the upload body limit; the other two keep whatever limit
    // the backend otherwise applies.
    backend.setBodyLimit(QStringLiteral("updatePersonalImage"), LocalBackend::kUploadBodyLimit);
    backend.setBodyLimit(QStringLiteral("updateFriendlyCard"), LocalBackend::kUploadBodyLimit);
}
