#pragma once
// Form bodies and query strings: "k=v&k2=v2" with every value percent-encoded, so that no value
// can add a pair, end one early or change another ("&", "=", "+", "%", "#", spaces, non-ASCII).
#include <QList>
#include <QPair>
#include <QString>

class FormBody
{
public:
    // UTF-8 bytes of the value with every byte but A–Z a–z 0–9 - . _ ~ written as %XX.
    static QString encode(const QString &value);

    // Keys as given (they are the code's own), values encoded, pairs in order.
    static QString build(const QList<QPair<QString, QString>> &pairs);
};
