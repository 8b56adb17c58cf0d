#pragma once
// The name search of every list: "contains, ignoring case and accents". A text is folded once
// (compatibility-decomposed, accents and enclosing marks dropped, case folded) and the folded
// search text is looked for in it, so "ann" finds "Anna", "JOHANN" and "Ånna", and "RÉUN" finds
// "Réunion". Spacing marks stay: in many scripts they are vowels, and dropping them would make
// different words match.
#include <QList>
#include <QString>
#include <QStringView>

namespace SearchFold {

QString folded(const QString &text);

// True when the folded text contains the folded search; an empty search matches everything.
inline bool matches(const QString &text, const QString &search)
{
    return folded(text).contains(folded(search));
}

// The folded keys of a whole list (a name a row), folded once and kept in one text: thousands of
// rows cost one offset each beside their folded characters, and a search folds only its own text.
class Keys
{
public:
    void clear();
    // Folds the text and keeps it as the next key.
    void append(const QString &text);
    // Gives back the room kept for growth once every key is in.
    void squeeze();
    qsizetype size() const { return m_ends.size(); }
    // True when the key contains the search, folded already (folded(text)); "" matches every key.
    bool contains(qsizetype index, QStringView foldedSearch) const;

private:
    QString m_text;
    QList<qsizetype> m_ends; // where each key ends in m_text
};

} // namespace SearchFold
