#pragma once
// The phone platform's renderings of backend values, kept in one place so every caller agrees.
#include <QJsonValue>
#include <QString>

namespace platform {

// The "%@" text of a value: missing → "(null)", null → "<null>", number → decimal,
// true → "1", false → "0", text unchanged, list/object → a description text. Lists and objects
// nested deeper than kDescribedDepth levels show as "(...)" / "{...}": their text grows with the
// square of the depth, and no real answer nests that deep.
constexpr int kDescribedDepth = 32;
QString describe(const QJsonValue &value);
// The same with lists and objects nested deeper than maxDepth levels shown as "(...)" and "{...}".
QString describe(const QJsonValue &value, int maxDepth);

// The integer value of a value: a number, or a text that starts with a number; anything else 0.
qint64 integerValue(const QJsonValue &value);

// The truth value of a value as the phone platform reads it: true, a non-zero number, or a text
// whose integer value is non-zero (or that starts with Y/y/T/t).
bool boolValue(const QJsonValue &value);

} // namespace platform
