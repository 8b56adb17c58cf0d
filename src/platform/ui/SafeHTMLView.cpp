#include "platform/ui/SafeHTMLView.h"

#include "platform/ui/LongText.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextObjectInterface>

namespace platform {

namespace {

// The document itself would read file: and data: resources on its own; this one reads none.
class ResourceFreeDocument : public QTextDocument
{
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int, const QUrl &) override { return QVariant(); }
};

// Draws an image of the page as an empty box of its stated size. The standard image drawing
// reads a file or resource path itself when the document gives no data, so it is replaced.
class ImageBox : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;

    QSizeF intrinsicSize(QTextDocument *, int, const QTextFormat &format) override
    {
        const QTextImageFormat image = format.toImageFormat();
        return QSizeF(qBound(0.0, image.width(), 4000.0), qBound(0.0, image.height(), 4000.0));
    }
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *, int, const QTextFormat &) override
    {
        if (rect.width() < 2 || rect.height() < 2)
            return;
        painter->setPen(QColor(210, 210, 210));
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
    }
};

} // namespace

SafeHTMLView::SafeHTMLView(QWidget *parent) : QTextBrowser(parent)
{
    auto *document = new ResourceFreeDocument(this);
    // A provider set for the whole application is not asked either.
    document->setResourceProvider([](const QUrl &) { return QVariant(); });
    document->documentLayout()->registerHandler(QTextFormat::ImageObject, new ImageBox(document));
    setDocument(document);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    // Text can be selected and copied; links cannot be activated, by mouse or keyboard.
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setUndoRedoEnabled(false);
}

void SafeHTMLView::loadHTMLString(const QString &html)
{
    // Scripts never run here; their source is not text of the page either.
    static const QRegularExpression kScript(QStringLiteral("<script\\b[^>]*>.*?(</script\\s*>|$)"),
                                            QRegularExpression::CaseInsensitiveOption
                                                | QRegularExpression::DotMatchesEverythingOption);
    QString page = html;
    page.remove(kScript);
    setHtml(LongText::breakableHTML(page));
}

QVariant SafeHTMLView::loadResource(int, const QUrl &)
{
    return QVariant();
}

} // namespace platform

#include "SafeHTMLView.moc"
