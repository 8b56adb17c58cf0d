// The information screens showing the largest pages they accept, in the shapes that cost most to
// lay out: the longest stop of the main thread from the answer's handling until the page has
// settled (its handling, then every turn of the run loop for a while after), next to the bound of
// 250 ms the window may stop for. A page larger than these is refused whole.
#include "BenchTable.h"
#include "home/AboutUsVC.h"
#include "home/ContactUsVC.h"
#include "home/FAQVc.h"
#include "platform/foundation/IndexPath.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <functional>

namespace {

// The screens as shown, without their fetch: the bench hands them the answer's "data" itself.
class About : public AboutUsVC
{
protected:
    void fetch() override {}
};
class Faq : public FAQVc
{
protected:
    void fetch() override {}
};
class Contact : public ContactUsVC
{
protected:
    void fetch() override {}
};

constexpr qsizetype kCharacters = InformationScreen::kMaximumPageCharacters;

// The longest time the run loop does not turn: the work itself, then each turn for a second.
double longestStopMs(const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    double longest = clock.nsecsElapsed() / 1e6;
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1000) {
        clock.restart();
        QCoreApplication::processEvents();
        longest = std::max(longest, clock.nsecsElapsed() / 1e6);
    }
    return longest;
}

QString filled(const QString &unit, qsizetype characters)
{
    QString text;
    while (text.size() + unit.size() <= characters)
        text += unit;
    return text;
}

QString oneWord(qsizetype characters)
{
    return QString(characters, QLatin1Char('w'));
}

QString prose(qsizetype characters)
{
    return filled(QStringLiteral("Quorvantel exchanges contact cards with people nearby. "), characters);
}

template<typename Screen>
double onScreen(const std::function<void(Screen &)> &show)
{
    QWidget window;
    window.resize(375, 667);
    auto *screen = new Screen;
    screen->setParent(&window);
    screen->view()->setParent(&window);
    screen->view()->setGeometry(window.rect());
    window.show();
    QCoreApplication::processEvents();
    const double stop = longestStopMs([&] { show(*screen); });
    return stop;
}

double aboutPage(const QString &page)
{
    return onScreen<About>([&](About &about) { about.showPage(QJsonObject{{"page_description", page}}); });
}

// The entries shown, then the first one's answer opened.
double faqOpening(int entries, const QString &longAnswer)
{
    QJsonArray list;
    const qsizetype rest = (kCharacters - longAnswer.size()) / qMax(1, entries);
    for (int i = 0; i < entries; ++i) {
        const QString question = QStringLiteral("Question %1?").arg(i);
        list.append(QJsonObject{{"question", question},
                                {"answer", i == 0 ? longAnswer : prose(qMax<qsizetype>(0, rest - question.size() - 1))}});
    }
    double longest = 0;
    onScreen<Faq>([&](Faq &faq) {
        longest = std::max(longest, longestStopMs([&] { faq.showEntries(list); }));
        longest = std::max(longest, longestStopMs([&] {
                               faq.didSelectRowAtIndexPath(faq.tbl_list, platform::IndexPath::forRow(0));
                           }));
    });
    return longest;
}

double contactPage(const QString &value)
{
    return onScreen<Contact>([&](Contact &contact) {
        contact.showContact(QJsonObject{{"support_email_id", value}, {"buisness_address", value}});
    });
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double bound = 250.0;
    const qsizetype tags = InformationScreen::kMaximumPageTags;
    QString nested = filled(QStringLiteral("<b>"), tags * 3);
    nested += prose(kCharacters - nested.size());
    QString distinct;
    for (int i = 0; i < tags; ++i)
        distinct += QStringLiteral("<t%1>").arg(i);
    distinct += oneWord(kCharacters - distinct.size());

    benchtable::row("about page: 64K chars, one unbroken word", aboutPage(oneWord(kCharacters)), bound, "ms", "<= 1");
    benchtable::row("about page: 64K chars of prose", aboutPage(prose(kCharacters)), bound, "ms", "<= 1");
    benchtable::row("about page: 1,000 unclosed tags, then prose", aboutPage(nested), bound, "ms", "<= 1");
    benchtable::row("about page: 1,000 distinct tags, then a word", aboutPage(distinct), bound, "ms", "<= 1");
    benchtable::row("FAQ: 2,000 entries, open the first", faqOpening(2000, prose(200)), bound, "ms", "<= 1");
    benchtable::row("FAQ: open a 60K-char one-word answer", faqOpening(4, oneWord(60000)), bound, "ms", "<= 1");
    benchtable::row("FAQ: open a 60K-char prose answer", faqOpening(4, prose(60000)), bound, "ms", "<= 1");
    benchtable::row("contact us: two 32K-char one-word values", contactPage(oneWord(kCharacters / 2 - 40)), bound,
                    "ms", "<= 1");
    return 0;
}
