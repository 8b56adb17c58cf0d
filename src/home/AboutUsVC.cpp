#include "home/AboutUsVC.h"

#include "core/net/RetryTags.h"
#include "platform/ui/LongText.h"
#include "platform/ui/SafeHTMLView.h"

#include <QJsonObject>
#include <QPlainTextEdit>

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
    fetchPage(QStringLiteral("getAboutUs"), QStringLiteral("AboutUs Response String :%@"),
              [this](const QJsonValue &data) { showPage(data); });
}

void AboutUsVC::showPage(const QJsonValue &data)
{
    // A "data" that is not an object has no page.
    const QString page = data.toObject().value(QLatin1String("page_description")).toString();
    // The markup's parse grows with the square of how deeply its tags nest, so they are bounded too.
    if (page.size() > kMaximumPageCharacters || page.count(QLatin1Char('<')) > kMaximumPageTags) {
        refuseOversizedPage();
        return;
    }
    txt_aboutUs->setPlainText(platform::LongText::breakable(convertHTML(page)));
    txt_aboutUs->setHidden(true);
    webs->loadHTMLString(QString(page).replace(QStringLiteral("\n"), QStringLiteral("<br/>")));
}

QString AboutUsVC::convertHTML(const QString &html)
{
    // One walk from tag to tag: the text between them is kept, each tag (from "<" to the next ">")
    // goes. A "<" never closed ends the markup: the rest is text.
    QString text;
    text.reserve(html.size());
    qsizetype position = 0;
    while (position < html.size()) {
        const qsizetype open = html.indexOf(QLatin1Char('<'), position);
        const qsizetype close = open < 0 ? -1 : html.indexOf(QLatin1Char('>'), open);
        if (close < 0) {
            text += QStringView(html).mid(position);
            break;
        }
        text += QStringView(html).mid(position, open - position);
        position = close + 1;
    }
    return text.trimmed();
}
