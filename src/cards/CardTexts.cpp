/*
 * Turns card answer values into the strings and the row height that the card screens show, as
 * plain functions. The phone text reuses CardScreenParts' field and phone helpers.
 */
#include "cards/CardTexts.h"

#include "cards/CardScreenParts.h"
#include "cards/MyLikeGenderCell.h"
#include "core/net/ImageURL.h"
#include "platform/foundation/Foundation.h"

namespace CardTexts {

QString relationshipText(const QJsonValue &relStatus)
{
    // Any non-zero integer value counts as married.
    return platform::integerValue(relStatus) != 0 ? QStringLiteral("Married") : QStringLiteral("Single");
}

QString openForRelationshipText(const QJsonValue &isRelOpen)
{
    return platform::integerValue(isRelOpen) != 0 ? QStringLiteral("Yes") : QStringLiteral("No");
}

QString mobileText(const QJsonObject &card, const QString &dialCodeKey, const QString &mobileKey)
{
    return CardScreenParts::phoneText(CardScreenParts::fieldText(card, dialCodeKey),
                                      CardScreenParts::fieldText(card, mobileKey));
}

double genderRowHeight(qsizetype interests, double plainRowHeight)
{
    if (interests <= 0)
        return plainRowHeight;
    // Interests fill lines of three, rounded up: 4 interests give (4 + 2) / 3 = 2 lines, so the
    // height is 2 × kItemHeight + 50.
    const qsizetype lines = (interests + 2) / 3;
    return MyLikeGenderCell::kItemHeight * lines + 50;
}

QString experienceText(const QJsonValue &duration)
{
    return QStringLiteral("%1 year(s)").arg(platform::describe(duration));
}

QString cardImageURL(const QString &value)
{
    // An empty value stays empty rather than being turned into a URL.
    return value.isEmpty() ? QStringLiteral("") : imageURLFromBackendValue(value);
}

} // namespace CardTexts
