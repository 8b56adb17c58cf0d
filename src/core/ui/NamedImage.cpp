/*
 * Draws the named icons in code. A known name looks up a fill colour, a shape, and either white
 * text or a line-drawn mark in a static table; "dummy_face.png" gets a drawn placeholder face; any
 * other name gives a plain grey square-cornered tile. Each setter stores the name as a dynamic
 * property before showing the image, and imageNameOf reads it back; for a URL image the stored
 * value is the URL.
 */
#include "core/ui/NamedImage.h"

#include "platform/ui/ImageView.h"

#include <QAbstractButton>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace {

// The dynamic property key shared by every setter and by imageNameOf; they must use the same key
// for names to be read back.
const char *const kNameProperty = "qv_image_name";

// Marks drawn with lines where fonts may have no glyph for them (most have no power symbol, and
// a search glyph needs a fallback font that many machines lack and that is slow to look up).
enum class Lines { None, Power, Magnifier };

// round picks a circle over a rounded square. lines picks a mark drawn with strokes, which is
// painted before any text.
struct Glyph
{
    QColor fill;
    QString text;  // drawn in white over the fill
    bool round = true;
    Lines lines = Lines::None;
};

// Colours and glyphs of the names the screens use.
const QHash<QString, Glyph> &glyphs()
{
    // Built once on the first call. Entries given false are drawn as rounded squares, the rest as
    // circles.
    static const QHash<QString, Glyph> table = {
        {QStringLiteral("tick_green"), {QColor(79, 143, 0), QStringLiteral("✓")}},
        {QStringLiteral("untick_grey"), {QColor(200, 200, 200), QString()}},
        {QStringLiteral("radio"), {QColor(79, 143, 0), QStringLiteral("●")}},
        {QStringLiteral("connected_ppl"), {QColor(40, 120, 200), QStringLiteral("⇄")}},
        {QStringLiteral("request_pending"), {QColor(230, 150, 20), QStringLiteral("…")}},
        {QStringLiteral("bluetooth_grey"), {QColor(170, 170, 170), QStringLiteral("B")}},
        {QStringLiteral("bluetooth_white"), {QColor(40, 120, 200), QStringLiteral("B")}},
        {QStringLiteral("search_img"), {QColor(120, 120, 120), QString(), true, Lines::Magnifier}},
        {QStringLiteral("00"), {QColor(40, 120, 200), QStringLiteral("⌂"), false}},
        {QStringLiteral("11"), {QColor(230, 150, 20), QStringLiteral("✉"), false}},
        {QStringLiteral("22"), {QColor(79, 143, 0), QStringLiteral("☺"), false}},
        {QStringLiteral("33"), {QColor(120, 80, 180), QStringLiteral("⇄"), false}},
        {QStringLiteral("55"), {QColor(60, 60, 60), QStringLiteral("B"), false}},
        {QStringLiteral("66"), {QColor(200, 70, 110), QStringLiteral("F"), false}},
        {QStringLiteral("1212"), {QColor(40, 160, 160), QStringLiteral("★"), false}},
        {QStringLiteral("77"), {QColor(120, 120, 120), QStringLiteral("*"), false}},
        {QStringLiteral("88"), {QColor(40, 120, 200), QStringLiteral("?"), false}},
        {QStringLiteral("99"), {QColor(40, 120, 200), QStringLiteral("i"), false}},
        {QStringLiteral("1010"), {QColor(79, 143, 0), QStringLiteral("☏"), false}},
        {QStringLiteral("1111"), {QColor(200, 60, 60), QString(), false, Lines::Power}},
    };
    return table;
}

QPixmap face(int size)
{
    // The head and body are placed as fractions of size so the face scales. The body runs from
    // 0.58 to 1.28 of the height, so its lower part is clipped at the edge.
    QPixmap pixmap(size, size);
    pixmap.fill(QColor(225, 228, 232));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(160, 166, 174));
    painter.drawEllipse(QRectF(size * 0.32, size * 0.16, size * 0.36, size * 0.36));
    painter.drawEllipse(QRectF(size * 0.14, size * 0.58, size * 0.72, size * 0.7));
    return pixmap;
}

} // namespace

QPixmap imageNamed(const QString &name, int size)
{
    if (name == QLatin1String("dummy_face.png"))
        return face(size);
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // An unknown name falls back to a grey, square-cornered tile with no mark or text.
    const Glyph glyph = glyphs().value(name, Glyph{QColor(200, 200, 200), QString(), false, Lines::None});
    // A one-pixel margin keeps the antialiased edge inside the pixmap.
    const QRectF area(1, 1, size - 2, size - 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glyph.fill);
    if (glyph.round)
        painter.drawEllipse(area);
    else
        painter.drawRoundedRect(area, size * 0.2, size * 0.2);
    if (glyph.lines != Lines::None) {
        // The stroke grows with size but never drops below 1.5: size 48 gives 3.84, size 16 gives
        // 1.5 rather than 1.28.
        painter.setPen(QPen(Qt::white, qMax(1.5, size * 0.08), Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
    }
    if (glyph.lines == Lines::Power) {
        // A ring open at the top with a bar through the gap.
        const QRectF ring(size * 0.27, size * 0.29, size * 0.46, size * 0.46);
        // Qt arc angles are in sixteenths of a degree. Starting at 120° and spanning 300° ends at
        // 60°, leaving a 60° gap centred on the top, where the bar is drawn.
        painter.drawArc(ring, 120 * 16, 300 * 16);
        painter.drawLine(QPointF(size * 0.5, size * 0.2), QPointF(size * 0.5, size * 0.5));
    } else if (glyph.lines == Lines::Magnifier) {
        // A lens with its handle towards the lower right.
        const QRectF lens(size * 0.24, size * 0.24, size * 0.36, size * 0.36);
        painter.drawEllipse(lens);
        painter.drawLine(QPointF(size * 0.55, size * 0.55), QPointF(size * 0.74, size * 0.74));
    }
    if (!glyph.text.isEmpty()) {
        QFont font = painter.font();
        // The text is 60% of the size but at least 8 pixels: 48 gives 28, and 10 gives 8 rather
        // than 6.
        font.setPixelSize(qMax(8, int(size * 0.6)));
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(area, Qt::AlignCenter, glyph.text);
    }
    return pixmap;
}

void setButtonImage(QAbstractButton *button, const QString &name)
{
    button->setProperty(kNameProperty, name);
    // Button icons are drawn at 64 pixels; an empty name clears the icon.
    button->setIcon(name.isEmpty() ? QIcon() : QIcon(imageNamed(name, 64)));
}

void setImageViewImage(platform::ImageView *view, const QString &name)
{
    view->setProperty(kNameProperty, name);
    if (name.isEmpty())
        view->setImage(QPixmap());
    else
        view->setDeferredImage([name] { return imageNamed(name, 96); });
}

void setImageViewURL(platform::ImageView *view, const QString &url, const QString &placeholderName)
{
    view->setProperty(kNameProperty, url);
    // The placeholder is drawn right away at 96 pixels and handed to the view together with the
    // URL.
    view->setImageWithURL(QUrl(url), imageNamed(placeholderName, 96));
}

QString imageNameOf(const QWidget *view)
{
    // A null view, or one never given a name, yields an empty string.
    return view ? view->property(kNameProperty).toString() : QString();
}
