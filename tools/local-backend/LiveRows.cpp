/*
 * Builds the JSON rows the live channel sends about a person, from the account's record, cards and
 * profiles and, for nearby rows, the connection book. copyKeys moves chosen fields across as they
 * are. cardData picks fields by the bits of a card type and turns photos into full URLs through
 * imageUrl. requestRow adds a request's id and time on top of cardData.
 */
#include "LiveRows.h"

#include "BackendState.h"

#include <QJsonValue>

namespace {

void copyKeys(QJsonObject &to, const QJsonObject &from, std::initializer_list<const char *> keys)
{
    for (const char *key : keys)
        to.insert(QLatin1String(key), from.value(QLatin1String(key))); // a missing key stays out
}

} // namespace

QJsonObject LiveRows::nearbyRow(const BackendState &state, const QString &viewerId,
                                const Account &person)
{
    const QString personId = person.customerId();
    const ConnectionBook &book = state.connections();
    // The book is asked both ways: share_type and is_shared come from sharedType(person, viewer),
    // and connection_type comes from sharedType(viewer, person).
    const int shareType = book.sharedType(personId, viewerId);

    QJsonObject row{{QStringLiteral("id"), person.record.value(QStringLiteral("customer_id"))}};
    copyKeys(row, person.record, {"full_name", "personal_image", "business_image"});
    copyKeys(row, person.personalCard, {"nick_name"});
    copyKeys(row, person.businessCard, {"professional_name", "designation"});
    row.insert(QStringLiteral("share_type"), shareType);
    row.insert(QStringLiteral("default_profile"), person.defaultProfile());
    row.insert(QStringLiteral("connection_type"), book.sharedType(viewerId, personId));
    row.insert(QStringLiteral("request_pending"),
               book.hasPendingRequestBetween(viewerId, personId) ? 1 : 0);
    // Any share type other than None gives 1, so is_shared always agrees with share_type.
    row.insert(QStringLiteral("is_shared"), shareType != CardType::None ? 1 : 0);
    return row;
}

QJsonObject LiveRows::cardData(const Account &person, int cardType, const QString &imageBase)
{
    const QJsonObject personal = person.personalProfile();
    QJsonObject data{{QStringLiteral("id"), person.record.value(QStringLiteral("customer_id"))},
                     {QStringLiteral("connection_type"), QString::number(cardType)}};
    copyKeys(data, personal, {"full_name"});
    data.insert(QStringLiteral("personal_image"),
                imageUrl(personal.value(QStringLiteral("personal_image")), imageBase));
    // The card type is a bit set. With both bits set the data gets both groups of fields. With
    // neither, only id, connection_type, full_name and personal_image remain.
    if (cardType & CardType::Friendly)
        copyKeys(data, personal, {"nick_name", "email", "dial_code", "mobile"});
    if (cardType & CardType::Business) {
        const QJsonObject business = person.businessProfile();
        copyKeys(data, business, {"professional_name", "designation", "company_name",
                                  "business_email", "business_dial_code", "business_mobile"});
        data.insert(QStringLiteral("business_image"),
                    imageUrl(business.value(QStringLiteral("business_image")), imageBase));
    }
    return data;
}

QJsonObject LiveRows::requestRow(const ConnectionRequest &request, const Account &requester,
                                 const QString &imageBase)
{
    // The request's own connection type, not the requester's cards, decides which fields the
    // requester's row carries.
    QJsonObject row = cardData(requester, request.connectionType, imageBase);
    row.insert(QStringLiteral("request_id"), request.id);
    row.insert(QStringLiteral("created_on"),
               request.createdOn.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    return row;
}

QString LiveRows::imageUrl(const QJsonValue &value, const QString &imageBase)
{
    const QString text = value.toString();
    // A value containing "http" anywhere is taken as a URL already. A non-string value reads as
    // empty and stays empty. "p.jpg" becomes imageBase followed by "p.jpg".
    if (text.isEmpty() || text.contains(QLatin1String("http")))
        return text;
    return imageBase + text;
}
