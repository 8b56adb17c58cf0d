#pragma once
// Text from outside made cheap to lay out. A run of characters with no place to break a line in it
// (one very long "word") is laid out in time that grows with the square of its length; with an
// invisible break opportunity every few characters it reads as before and lays out in time that
// grows only with its length (its lines then break at those points, a few characters short of
// the edge at most). Runs as long as real words and addresses are left as they are.
#include <QString>

namespace platform {

namespace LongText {

// A run longer than this gets a break opportunity here, and one every kBreakEvery characters on.
constexpr qsizetype kLongestRun = 40;
constexpr qsizetype kBreakEvery = 16;
inline constexpr QChar kBreak = QChar(0x200B); // ZERO WIDTH SPACE

// Plain text with the break opportunities added.
QString breakable(const QString &text);
// The same for HTML: only the page's text gets them, never a tag or a character reference.
QString breakableHTML(const QString &html);

} // namespace LongText

} // namespace platform
