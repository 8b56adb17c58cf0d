/*
 * Reads the case value and the key back out of a journaled message.
 */
#include "LiveMessage.h"

#include "BackendState.h"

QString LiveMessage::caseValue() const
{
    return BackendState::idText(message.value(QStringLiteral("case_value")));
}

QString LiveMessage::key() const
{
    return message.value(QStringLiteral("key")).toString();
}
