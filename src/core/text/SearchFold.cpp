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

} // namespace SearchFold
