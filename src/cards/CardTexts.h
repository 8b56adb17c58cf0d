#pragma once
// How the card screens show a card's values, as plain functions of the values.
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace CardTexts {

// "Married" when the status's integer value is not 0, else "Single".
QString relationshipText(const QJsonValue &relStatus);
// "Yes" when the value's integer value is not 0, else "No".
QString openForRelationshipText(const QJsonValue &isRelOpen);

// "+<dial code> <number>" from the card's two fields; the number alone without a dial code.
QString mobileText(const QJsonObject &card, const QString &dialCodeKey, const QString &mobileKey);

// The height of the "I like" row: a line of 50 per three interests and 50 more; the plain row's
// height without any.
double genderRowHeight(qsizetype interests, double plainRowHeight);

// An experience entry's duration as "<duration> year(s)".
QString experienceText(const QJsonValue &duration);

// The card image's URL for the backend value; "" for none.
QString cardImageURL(const QString &value);

} // namespace CardTexts
