#pragma once
// One message of the live channel as the backend received or sent it: what the journal keeps.
#include <QJsonObject>
#include <QString>

struct LiveMessage
{
    enum class Direction { Received, Sent };

    Direction direction = Direction::Received;
    QString customerId;   // the sender of a received message, the addressee of a sent one
    QString text;         // as it travelled
    QJsonObject message;  // the parsed text; empty when it was not a JSON object
    QString refusal;      // why a received message was refused; empty when it was handled
    bool simulated = false; // the customer is a simulated person: no socket was involved

    QString caseValue() const;  // "case_value" of a received message, as text
    QString key() const;        // "key" of a sent message
    QJsonObject response() const { return message.value(QStringLiteral("response")).toObject(); }

    // About what the message holds in memory (its text twice over: as sent and as read), for the
    // journal's bound.
    qint64 journalBytes() const { return 2 * (2 * text.size() + customerId.size() + refusal.size()); }
};
