#include "home/AboutUsVC.h"

#include "core/net/RetryTags.h"
#include "platform/ui/SafeHTMLView.h"

#include <QJsonObject>
#include <QPlainTextEdit>
#include <QSet>

AboutUsVC::AboutUsVC() : InformationScreen(QStringLiteral("About Us"), RetryTags::AboutUS) {}

void AboutUsVC::loadView()
{
    InformationScreen::loadView();
    txt_aboutUs = new QPlainTextEdit(view());
    txt_aboutUs->setObjectName(QStringLiteral("txt_aboutUs"));
    txt_aboutUs->setReadOnly(true);
    webs = new platform::SafeHTMLView(view());
    webs->setObjectName(QStringLiteral("webs"));
    webs->setFrameShape(QFrame::NoFrame);
}

void AboutUsVC::layoutContent(const QRect &area)
{
    const QRect inset = area.adjusted(12, 8, -12, -8);
    txt_aboutUs->setGeometry(inset);
    webs->setGeometry(inset);
}

void AboutUsVC::AboutUs_HTTPConnaction()
{
    fetchPage(QStringLiteral("getAboutUs"), QStringLiteral("AboutUs Response String :%@"), [this](const QJsonValue &data) {
        // A "data" that is not an object has no page.
        const QString page = data.toObject().value(QLatin1String("page_description")).toString();
        txt_aboutUs->setPlainText(convertHTML(page));
        txt_aboutUs->setHidden(true);
        webs->loadHTMLString(QString(page).replace(QStringLiteral("\n"), QStringLiteral("<br/>")));
    });
}

QString AboutUsVC::convertHTML(const QString &html)
{
    // Walk the given text from tag to tag, and take every occurrence of each tag out of the copy.
    // Each step moves past the tag it read, so the walk always ends.
    QString text = html;
    QSet<QString> removed;
    qsizetype position = 0;
    while (position < html.size()) {
        const qsizetype open = html.indexOf(QLatin1Char('<'), position);
        if (open < 0)
            break;
        const qsizetype close = html.indexOf(QLatin1Char('>'), open);
        if (close < 0)
            break; // a tag never closed: nothing more to strip
        const QString tag = html.mid(open, close - open + 1);
        if (!removed.contains(tag)) {
            removed.insert(tag);
            text.remove(tag);
        }
        position = close + 1;
    }
    return text.trimmed();
}
