#pragma once
// Reading application/x-www-form-urlencoded text (form bodies and query strings).
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace FormDecoding {

// "+" is a space and "%XX" a byte, in that order, so "%2B" stays a plus sign; the bytes are UTF-8.
// QUrlQuery leaves "+" alone, which is why this exists.
QString decodeComponent(const QByteArray &encoded);

// Pairs in the order sent; a pair without "=" has an empty value; empty pairs ("a=1&&b=2") are skipped.
QList<QPair<QString, QString>> decode(const QByteArray &encoded);

} // namespace FormDecoding
