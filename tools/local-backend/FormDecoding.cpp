/*
 * Decodes application/x-www-form-urlencoded text: decode splits it into pairs on "&" and each pair
 * on its first "=", and decodeComponent turns both halves into UTF-8 text.
 */
#include "FormDecoding.h"

namespace FormDecoding {

QString decodeComponent(const QByteArray &encoded)
{
    QByteArray spaced = encoded;
    spaced.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(spaced));
}

QList<QPair<QString, QString>> decode(const QByteArray &encoded)
{
    QList<QPair<QString, QString>> pairs;
    for (const QByteArray &pair : encoded.split('&')) {
        if (pair.isEmpty())
            continue;
        // Only the first "=" splits, so "a=b=c" gives the name "a" and the value "b=c".
        const qsizetype equals = pair.indexOf('=');
        if (equals < 0)
            pairs.append({decodeComponent(pair), QString()});
        else
            pairs.append({decodeComponent(pair.left(equals)), decodeComponent(pair.mid(equals + 1))});
    }
    return pairs;
}

} // namespace FormDecoding
