/*
 * Folds texts for accent- and case-insensitive search and keeps many folded keys back to back.
 * Keys::append folds one text and records where it ends. contains slices key i from the previous
 * end (or 0) to its own end.
 */
#include "core/text/SearchFold.h"

namespace SearchFold {

QString folded(const QString &text)
{
    // Plain ASCII has nothing to decompose: the common case of a list of names stays cheap.
    bool ascii = true;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return text.toCaseFolded();

    // NFKD splits a letter such as é into e plus a combining accent (a non-spacing mark), which
    // the loop then drops.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString result;
    result.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const QChar::Category category = c.category();
        if (category != QChar::Mark_NonSpacing && category != QChar::Mark_Enclosing)
            result.append(c);
    }
    return result.toCaseFolded();
}

void Keys::clear()
{
    m_text.clear();
    m_ends.clear();
}

void Keys::append(const QString &text)
{
    m_text.append(folded(text));
    m_ends.append(m_text.size());
}

void Keys::squeeze()
{
    m_text.squeeze();
    m_ends.squeeze();
}

bool Keys::contains(qsizetype index, QStringView foldedSearch) const
{
    // An out-of-range index matches nothing.
    if (index < 0 || index >= m_ends.size())
        return false;
    // For keys "ann" and "bo", m_text is "annbo" and m_ends is [3, 5]; key 1 starts at 3 and runs
    // 2 characters.
    const qsizetype start = index == 0 ? 0 : m_ends.at(index - 1);
    return QStringView(m_text).sliced(start, m_ends.at(index) - start).contains(foldedSearch);
}

} // namespace SearchFold
