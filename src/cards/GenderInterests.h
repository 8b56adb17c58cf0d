#pragma once
// The gender-interest list that the friendly card editor and the friendly card screen both show:
// ten labels whose ids are their positions counted from 1 ("1" to "10").
#include <QString>
#include <QStringList>

namespace GenderInterests {

inline const QStringList &labels()
{
    static const QStringList list = {
        QStringLiteral("Male"),     QStringLiteral("Female"),  QStringLiteral("Gay"),
        QStringLiteral("Lesbian"),  QStringLiteral("Bisexual"), QStringLiteral("Queer"),
        QStringLiteral("Asexual"),  QStringLiteral("Hetrosexual"), QStringLiteral("Polyamorous"),
        QStringLiteral("Pansexual"),
    };
    return list;
}

constexpr int kFirstId = 1;
constexpr int kLastId = 10;

// The label of an id; "" for an id outside 1 to 10.
inline QString labelForId(qint64 id)
{
    return id >= kFirstId && id <= kLastId ? labels().at(int(id - 1)) : QString();
}

} // namespace GenderInterests
