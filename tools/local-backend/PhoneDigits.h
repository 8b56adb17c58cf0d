#pragma once
// Dial codes and numbers are compared by their digits alone: "+91" and "91", "98 123" and
// "98123" name the same thing.
#include <QString>

inline QString digitsOf(const QString &text)
{
    QString digits;
    for (const QChar c : text)
        if (c.isDigit())
            digits.append(c);
    return digits;
}
