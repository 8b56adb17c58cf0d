#pragma once
// The user record ("userDetails" in the user defaults) made from the "data" of a sign-in or refresh
// answer. The settings file is plain text, so the record keeps no secret: whatever the answer
// echoes that the log would mask (tokens, one-time-password ids, passwords) is left out, at any
// depth. The tokens themselves go to the secure store.
#include <QJsonObject>

// The scrubbed data (nulls as "", as every stored answer) without any secret.
QJsonObject userRecordFromAnswerData(const QJsonObject &data);

// Whether the data carries a user record at all; a refresh may send the tokens alone.
bool carriesUserRecord(const QJsonObject &data);
