/*
 * Inserts kBreak into runs of text with no space, hyphen or break, so that long words can wrap.
 * breakableHTML does the same while leaving tags and character references whole.
 */
#include "platform/ui/LongText.h"

namespace platform::LongText {

namespace {

bool endsRun(QChar character)
{
    return character.isSpace() || character == kBreak || character == QLatin1Char('-');
}

} // namespace

QString breakable(const QString &text)
{
    QString result;
    // A starting capacity of about one break per kLongestRun characters; the string grows past it
    // as needed.
    result.reserve(text.size() + text.size() / kLongestRun + 1);
    qsizetype run = 0;
    for (const QChar character : text) {
        // Restarting at kLongestRun - kBreakEvery puts each later break kBreakEvery characters
        // after the last one. A low surrogate is never split from its high half.
        if (run >= kLongestRun && !endsRun(character) && !character.isLowSurrogate()) {
            result += kBreak;
            run = kLongestRun - kBreakEvery;
        }
        result += character;
        run = endsRun(character) ? 0 : run + 1;
    }
    return result;
}

QString breakableHTML(const QString &html)
{
    QString result;
    result.reserve(html.size() + html.size() / kLongestRun + 1);
    qsizetype run = 0;
    bool inTag = false;
    bool inReference = false; // "&amp;", "&#x41;"
    for (const QChar character : html) {
        if (inTag) {
            result += character;
            inTag = character != QLatin1Char('>');
            continue;
        }
        if (character == QLatin1Char('<')) {
            inTag = true;
            inReference = false;
            result += character;
            continue;
        }
        const bool referenceGoesOn = inReference
                                     && (character.isLetterOrNumber() || character == QLatin1Char('#')
                                         || character == QLatin1Char(';'));
        if (run >= kLongestRun && !referenceGoesOn && !endsRun(character) && !character.isLowSurrogate()) {
            result += kBreak;
            run = kLongestRun - kBreakEvery;
        }
        // A reference begins at '&' and runs over letters, digits and '#' until ';' ends it. No
        // break goes inside a reference, but its characters still count toward the run.
        inReference = character == QLatin1Char('&') || (referenceGoesOn && character != QLatin1Char(';'));
        result += character;
        run = endsRun(character) ? 0 : run + 1;
    }
    return result;
}

} // namespace platform::LongText
