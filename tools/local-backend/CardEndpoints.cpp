// The friendly and business cards: the caller's own, and another person's once that person has
// shared that card with the caller.
#include "Endpoints.h"
#include "LocalBackend.h"

#include <QJsonArray>

namespace {

// A card asked for that its owner has not shared with the caller.
constexpr int kCardNotShared = 403001;
// An id that names no account gives this code, whether the caller asks for their own card or
// another person's.
constexpr int kCardNotFound = 404001;

// Card fields an account may not have filled yet; answered empty so every card has them all.
QJsonObject withDefaults(QJsonObject card, const QJsonObject &defaults)
{
    // Only keys the card lacks are filled; fields already present, and fields the defaults do not
    // name, pass through unchanged. For example, a card with only nick_name "Sam" keeps "Sam" and
    // gains an empty hobbies list, rel_status 0 and the rest.
    for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it)
        if (!card.contains(it.key()))
            card.insert(it.key(), it.value());
    return card;
}

QJsonObject personalCard(const Account &account)
{
    // Built once and shared by every call; the default's type (text, list or number) is the one a
    // client gets for an unfilled field.
    static const QJsonObject defaults{
        {QStringLiteral("nick_name"), QString()},      {QStringLiteral("location"), QString()},
        {QStringLiteral("hobbies"), QJsonArray()},     {QStringLiteral("gender_interests"), QJsonArray()},
        {QStringLiteral("rel_status"), 0},             {QStringLiteral("is_rel_open"), 0},
        {QStringLiteral("friendly_status"), QString()}, {QStringLiteral("friendly_card"), QString()},
    };
    return withDefaults(account.personalProfile(), defaults);
}

QJsonObject businessCard(const Account &account)
{
    static const QJsonObject defaults{
        {QStringLiteral("professional_name"), QString()}, {QStringLiteral("designation"), QString()},
        {QStringLiteral("company_name"), QString()},      {QStringLiteral("business_dial_code"), QString()},
        {QStringLiteral("business_mobile"), QString()},   {QStringLiteral("business_email"), QString()},
        {QStringLiteral("business_location"), QString()}, {QStringLiteral("business_card"), QString()},
        {QStringLiteral("experience"), QJsonArray()},
    };
    return withDefaults(account.businessProfile(), defaults);
}

using CardOf = QJsonObject (*)(const Account &);

// The id comes from the signed-in request itself, so no sharing check is needed; a caller whose
// account is gone gets the not-found code.
BackendReply ownCard(BackendState &state, const ReceivedRequest &request, CardOf card)
{
    const Account *account = state.accountById(request.customerId);
    if (!account)
        return BackendReply::failure(kCardNotFound, QStringLiteral("Card not found"));
    return BackendReply::success(card(*account));
}

// The caller's own card is always theirs to see; anyone else's only once shared with them.
BackendReply customerCard(BackendState &state, const ReceivedRequest &request, int cardType, CardOf card)
{
    // The id arrives as query text and is trimmed, so " 12" finds the same account as "12".
    const QString customerId = request.queryValue(QStringLiteral("customer_id")).trimmed();
    if (customerId.isEmpty())
        return BackendReply::failure(BackendCode::InvalidInput, QStringLiteral("Customer id is missing"));
    const Account *account = state.accountById(customerId);
    // The account is looked up before the share check, so an unknown id answers not found even
    // when nothing was shared.
    if (!account)
        return BackendReply::failure(kCardNotFound, QStringLiteral("Card not found"));
    // The check reads what the card's owner shared with the caller, as a bit set. For example,
    // shared type 2 (business) against a friendly request gives 2 & 1 = 0 and is refused; shared
    // type 3 gives 3 & 1 = 1 and is answered.
    if (customerId != request.customerId
        && (state.connections().sharedType(customerId, request.customerId) & cardType) == 0)
        return BackendReply::failure(kCardNotShared, QStringLiteral("This card has not been shared with you"));
    return BackendReply::success(card(*account));
}

} // namespace

void registerCardEndpoints(LocalBackend &backend)
{
    BackendState &state = backend.state();
    const auto get = QHttpServerRequest::Method::Get;
    const auto signedIn = LocalBackend::Access::SignedIn;

    backend.addEndpoint(QStringLiteral("getUserPersonalProfile"), get, signedIn,
                        [&state](const ReceivedRequest &request) { return ownCard(state, request, personalCard); });
    backend.addEndpoint(QStringLiteral("getBusinessProfile"), get, signedIn,
                        [&state](const ReceivedRequest &request) { return ownCard(state, request, businessCard); });
    backend.addEndpoint(QStringLiteral("getCustomerPersonalProfile"), get, signedIn,
                        [&state](const ReceivedRequest &request) {
                            return customerCard(state, request, CardType::Friendly, personalCard);
                        });
    backend.addEndpoint(QStringLiteral("getCustomerBusinessProfile"), get, signedIn,
                        [&state](const ReceivedRequest &request) {
                            return customerCard(state, request, CardType::Business, businessCard);
                        });
}
