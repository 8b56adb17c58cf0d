#pragma once
// The name search of every list: "contains, ignoring case and accents". A text is folded once
// (compatibility-decomposed, accents and enclosing marks dropped, case folded) and the folded
// search text is looked for in it, so "ann" finds "Anna", "JOHANN" and "Ånna", and "RÉUN" finds
// "Réunion". Spacing marks stay: in many scripts they are vowels, and dropping them would make
// different words match.
#include <QString>

namespace SearchFold {

QString folded(const QString &text);

// True when the folded text contains the folded search; an empty search matches everything.
inline bool matches(const QString &text, const QString &search)
{
    return folded(text).contains(folded(search));
}

} // namespace SearchFold
