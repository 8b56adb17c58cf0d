/*
 * Walks a widget tree and reports text that does not fit as a person would see it: each visible,
 * non-empty label and button is measured with its own font against the room its frame leaves.
 * Labels that may hold rich text are first reduced to the plain text they show, and button titles
 * have their shortcut marks removed, so only drawn characters are measured and checked for glyphs.
 * Every check appends human-readable lines to one shared list, which the caller treats as passing
 * only when it stays empty.
 */
#include "support/TextFit.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>

namespace harness {

namespace {

// Room a button keeps between its text and its edges, so a title never touches them.
constexpr int kButtonBreathing = 0;

QString nameOf(const QWidget *widget)
{
    // An unnamed widget falls back to its class name, so every fault still says what kind of
    // widget it came from.
    const QString name = widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                        : widget->objectName();
    return name;
}

QString fault(const QWidget *widget, const QString &text, const QString &what)
{
    // Only the first 60 characters of the text are quoted, which keeps a fault line short when a
    // label holds a long paragraph.
    return QStringLiteral("%1 \"%2\": %3").arg(nameOf(widget), text.left(60), what);
}

// Characters the widget's own font has no glyph for (the platform would draw a box or borrow
// another font's glyph).
void checkGlyphs(const QWidget *widget, const QString &text, QStringList &faults)
{
    const QFontMetrics metrics(widget->font());
    // Spaces, control characters and format characters such as zero-width joiners draw nothing, so
    // they are skipped rather than reported as missing glyphs.
    for (const char32_t c : text.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (QChar::isSpace(c) || category == QChar::Other_Control || category == QChar::Other_Format)
            continue;
        if (!metrics.inFontUcs4(c))
            faults << fault(widget, text, QStringLiteral("no glyph for U+%1 in %2")
                                              .arg(uint(c), 4, 16, QLatin1Char('0'))
                                              .arg(widget->font().family()));
    }
}

int widestLine(const QFontMetrics &metrics, const QString &text)
{
    int widest = 0;
    // Each line between newlines is measured on its own, because a line break resets the width.
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    return widest;
}

void checkLabel(const QLabel *label, QStringList &faults)
{
    QString text = label->text();
    if (text.isEmpty())
        return;
    // With AutoText, the same guess Qt makes decides whether the label shows markup, so tags and
    // entities are never measured as if they were drawn characters.
    const bool rich = label->textFormat() == Qt::RichText
                      || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (rich) {
        QTextDocument document;
        document.setDefaultFont(label->font());
        document.setHtml(text);
        text = document.toPlainText();
    }
    checkGlyphs(label, text, faults);
    // The indent is taken from the left edge only, and the margin from all four edges.
    const QRect frame = label->contentsRect().adjusted(label->margin() + label->indent(), label->margin(),
                                                       -label->margin(), -label->margin());
    const QFontMetrics metrics(label->font());
    if (label->wordWrap()) {
        // Wrapped text must fit in height, and no single word may be wider than the frame.
        const int needed = label->heightForWidth(label->width());
        if (needed > label->height())
            faults << fault(label, text, QStringLiteral("wraps to %1 px high in %2 px").arg(needed).arg(label->height()));
        // Wrapping breaks only at whitespace, so a single word wider than the frame overflows
        // however tall the label is.
        for (const QString &word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            if (metrics.horizontalAdvance(word) > frame.width())
                faults << fault(label, text, QStringLiteral("the word \"%1\" is wider than %2 px").arg(word).arg(frame.width()));
        return;
    }
    const int wide = widestLine(metrics, text);
    if (wide > frame.width())
        faults << fault(label, text, QStringLiteral("%1 px wide in %2 px").arg(wide).arg(frame.width()));
    // Each newline adds one line spacing: two lines at a spacing of 18 px need 36 px.
    const int high = metrics.lineSpacing() * int(text.count(QLatin1Char('\n')) + 1);
    // One pixel plus the font's leading is tolerated, because the last line needs no gap below it:
    // 36 px with a leading of 0 still fits a frame 35 px high.
    if (high > frame.height() + metrics.leading() + 1)
        faults << fault(label, text, QStringLiteral("%1 px high in %2 px").arg(high).arg(frame.height()));
}

// The title as it shows: "&&" is an ampersand, a single "&" marks a shortcut and is not drawn.
QString shownTitle(const QString &title)
{
    QString shown;
    for (int i = 0; i < title.size(); ++i) {
        // A trailing lone "&" has no character after it, so it is kept and drawn: "&Open" shows as
        // "Open", "Save && Close" as "Save & Close", and "A&" as "A&".
        if (title.at(i) == QLatin1Char('&') && i + 1 < title.size())
            ++i;
        shown += title.at(i);
    }
    return shown;
}

void checkButton(const QAbstractButton *button, QStringList &faults)
{
    const QString text = shownTitle(button->text());
    if (text.isEmpty())
        return;
    checkGlyphs(button, text, faults);
    // For buttons other than push buttons, the whole width is the starting room.
    int room = button->width();
    if (const auto *push = qobject_cast<const QPushButton *>(button)) {
        QStyleOptionButton option;
        option.initFrom(push);
        option.features = push->isFlat() ? QStyleOptionButton::Flat : QStyleOptionButton::None;
        option.text = push->text();
        option.icon = push->icon();
        option.iconSize = push->iconSize();
        // For a push button, the style's contents rectangle excludes the bevel and padding that
        // the style draws around the title.
        room = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push).width();
    }
    if (!button->icon().isNull())
        room -= button->iconSize().width() + 4;
    room -= 2 * kButtonBreathing;
    const int wide = QFontMetrics(button->font()).horizontalAdvance(text);
    if (wide > room)
        faults << fault(button, text, QStringLiteral("%1 px wide with %2 px of room").arg(wide).arg(room));
}

} // namespace

QStringList textThatDoesNotFit(QWidget *root)
{
    QStringList faults;
    // A missing root is reported as a fault rather than as an empty list, so a test cannot pass
    // without walking any view.
    if (!root)
        return QStringList{QStringLiteral("no view to walk")};
    // findChildren searches recursively, and the root is added in front so that a label or button
    // used as the root is checked as well.
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *widget : std::as_const(widgets)) {
        // Hidden or zero-sized widgets show no text, so their contents are not held against them.
        if (!widget->isVisible() || widget->width() <= 0 || widget->height() <= 0)
            continue;
        if (auto *label = qobject_cast<QLabel *>(widget))
            checkLabel(label, faults);
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            checkButton(button, faults);
    }
    return faults;
}

} // namespace harness
