// The information screens against the local backend: the FAQ's folding rows, the about page in
// the safe HTML view and its bare text, the contact lines, wrong shapes of "data" and refusals.
#include "../cards/CardTestKit.h"
#include "core/net/RetryTags.h"
#include "home/AboutUsVC.h"
#include "home/ContactUsVC.h"
#include "home/FAQVc.h"
#include "home/helpCell.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/SafeHTMLView.h"
#include "platform/ui/Toast.h"
#include "support/ForbiddenSources.h"
#include "support/TextFit.h"
#include "support/Waiting.h"

#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

using namespace platform;
using namespace cardkit;

// Runs each information screen against one local backend, with a fresh fixture and a signed-in
// user for every test function.
class InformationTest : public QObject
{
    Q_OBJECT

private:
    // Started once in initTestCase and shared by every test; init reloads its fixture and clears
    // its journal so request counts cover only the current test.
    std::unique_ptr<LocalBackend> m_backend;

    // Pushes the screen card named by scene, then waits until the backend has answered endpoint
    // for that screen's view. It returns nullptr when the wait fails, so each caller's
    // QVERIFY(screen) stops the test before any field is read.
    template<typename Screen>
    Screen *open(const QString &scene, const QString &endpoint)
    {
        auto *screen = pushCard<Screen>(scene);
        if (!waitForAnswer(*m_backend, endpoint, screen->view()))
            return nullptr;
        return screen;
    }
    // Expected height of an open FAQ row: the answer's content height at the table's viewport
    // width plus the 60 of a closed row, truncated to int. For example, an answer laid out 48.7
    // high gives int(108.7) = 108.
    static int openHeight(FAQVc *faq, int row)
    {
        return int(helpCell::answerContentHeight(faq->array_list.at(row).value("answer").toString(),
                                                 faq->tbl_list->viewport()->width()) + 60.0);
    }

private slots:
    void initTestCase() { m_backend = backendfixture::startBackend(); }

    void init()
    {
        // The order matters: the fixture first, then a clean journal, no stored state, sign-in as
        // user "101", and the toast record cleared last so toasts raised while launching cannot
        // satisfy a later check.
        QVERIFY(m_backend->loadFixture(LocalBackend::defaultFixturePath()));
        m_backend->clearJournal();
        harness::clearStoredState();
        launchSignedIn(*m_backend, "101");
        Toast::clearRecent();
    }

    // Ends the harness after each test function, so the next init launches from nothing.
    void cleanup() { harness::terminate(); }

    // Taps in order, then the rows open: every other row is 60 high.
    void faqRowsOpenAndClose_data()
    {
        // Each tap toggles its row. For example, taps {0, 2, 0} open rows 0 and 2 and close row 0
        // again, leaving only row 2 open.
        QTest::addColumn<QList<int>>("taps");
        QTest::addColumn<QList<int>>("open");
        QTest::newRow("none") << QList<int>{} << QList<int>{};
        QTest::newRow("one") << QList<int>{1} << QList<int>{1};
        QTest::newRow("tapped twice closes") << QList<int>{1, 1} << QList<int>{};
        QTest::newRow("two at once") << QList<int>{0, 2} << QList<int>{0, 2};
        QTest::newRow("close one of two") << QList<int>{0, 2, 0} << QList<int>{2};
    }
    void faqRowsOpenAndClose()
    {
        QFETCH(QList<int>, taps);
        QFETCH(QList<int>, open);
        FAQVc *faq = this->open<FAQVc>("FAQVc", "getFaq");
        QVERIFY(faq);
        // The default fixture holds four FAQ entries; the loop below checks all four, so rows that
        // were never tapped must stay 60 high.
        QCOMPARE(faq->array_list.size(), 4);
        // Calls the table delegate method directly rather than clicking, so only the toggle logic
        // is exercised.
        for (int row : taps)
            faq->didSelectRowAtIndexPath(faq->tbl_list, IndexPath::forRow(row));
        for (int row = 0; row < 4; ++row) {
            const bool isOpen = open.contains(row);
            QCOMPARE(rowHeight(faq->tbl_list, row), isOpen ? openHeight(faq, row) : 60);
            // Requires more than 10 px of answer, so an open row cannot pass with an empty or
            // near-empty answer.
            QVERIFY(!isOpen || openHeight(faq, row) > 60 + 10); // an open row shows some answer
            auto *cell = qobject_cast<helpCell *>(faq->tbl_list->cellForRowAtIndexPath(IndexPath::forRow(row)));
            QVERIFY(cell);
            // The answer view is hidden exactly when its row is closed, whatever the cell showed
            // before.
            QCOMPARE(cell->txt_answer->isHidden(), !isOpen);
            if (isOpen) {
                QCOMPARE(cell->txt_answer->toPlainText(), faq->array_list.at(row).value("answer").toString());
                // The answer view takes the whole extra height, that is the open height minus the
                // fixed 60.
                QCOMPARE(cell->txt_answer->height(), openHeight(faq, row) - 60);
            }
        }
        // Only the two-open case is photographed and checked for text that does not fit.
        if (QTest::currentDataTag() == QLatin1String("two at once")) {
            harness::saveScreenshot("faq-two-open");
            QVERIFY2(harness::textThatDoesNotFit(faq->view()).isEmpty(),
                     qPrintable(harness::textThatDoesNotFit(faq->view()).join('\n')));
        }
    }

    // A re-fetch for the screen's own tag keeps the open rows; another screen's tag fetches nothing.
    void faqRefetchKeepsOpenRows()
    {
        FAQVc *faq = open<FAQVc>("FAQVc", "getFaq");
        QVERIFY(faq);
        faq->didSelectRowAtIndexPath(faq->tbl_list, IndexPath::forRow(1));
        // The AboutUS tag is posted first, and the FAQ screen must ignore it; only the FAQ tag
        // that follows may start a second getFaq.
        NotificationCenter::defaultCenter().postNotification(TokenNotifications::UpdateToken, RetryTags::AboutUS);
        NotificationCenter::defaultCenter().postNotification(TokenNotifications::UpdateToken, RetryTags::FAQ);
        QVERIFY(waitForAnswer(*m_backend, "getFaq", faq->view(), 2));
        // An extra round trip gives any wrongly sent getAboutUs request time to reach the backend
        // before the journal is counted.
        QVERIFY(harness::backendRoundTrip());
        QCOMPARE(requestsTo(*m_backend, "getFaq").size(), 2);
        QCOMPARE(requestsTo(*m_backend, "getAboutUs").size(), 0);
        QCOMPARE(faq->array_answers, QStringList{"1"});
        QCOMPARE(rowHeight(faq->tbl_list, 1), openHeight(faq, 1));
    }

    void faqWithoutEntries_data()
    {
        QTest::addColumn<QJsonValue>("data");
        // An empty array and an object in place of the list must both lead to the same "No data
        // found" handling.
        QTest::newRow("empty list") << QJsonValue(QJsonArray());
        QTest::newRow("not a list") << QJsonValue(QJsonObject{{"question", "Q?"}, {"answer", "A."}});
    }
    void faqWithoutEntries()
    {
        QFETCH(QJsonValue, data);
        // Stored as it is, so the endpoint answers it unchanged... or as an empty list.
        QVERIFY(m_backend->state().setInformationPage("faq", data));
        FAQVc *faq = open<FAQVc>("FAQVc", "getFaq");
        QVERIFY(faq);
        // QTRY because the toast appears after the answer has been handled, not at the moment it
        // arrives.
        QTRY_COMPARE(Toast::lastText(), QString("No data found"));
        QVERIFY(faq->tbl_list->isHidden());
        QCOMPARE(faq->array_list.size(), 0);
    }

    // The page shows as formatted text: nothing it names is fetched or read, no script shows.
    void aboutPageIsShownSafely()
    {
        // Counts every connection made to its sources, so any attempt to load an image named in
        // the page shows up in connections().
        ForbiddenSources forbidden;
        QVERIFY(forbidden.isReady());
        const QString fileUrl = forbidden.fileUrl();
        const QString httpUrl = forbidden.url("team.png");
        // Three image sources (an http URL, a file URL and a bare path), a script, a bare line
        // break between "one" and "two", and a link.
        const QString page = QString("<h2>About <b>us</b></h2>\n<img src=\"%1\"><img src=\"%2\"><img src=\"%3\">"
                                     "<script>document.title='ran'</script>one\ntwo <a href=\"https://example.com/\">site</a>")
                                 .arg(httpUrl, fileUrl, forbidden.file());
        QVERIFY(m_backend->state().setInformationPage("about", QJsonObject{{"page_description", page}}));

        AboutUsVC *about = open<AboutUsVC>("AboutUsVC", "getAboutUs");
        QVERIFY(about);
        // Rendering the view forces any resource loading to be attempted; the 300 ms wait gives
        // such a load time to connect.
        about->webs->grab();
        QTest::qWait(300);
        QCOMPARE(forbidden.connections(), 0);
        // None of the sources may have been loaded into the document as an image resource.
        for (const QString &source : {httpUrl, fileUrl, forbidden.file()})
            QVERIFY2(!about->webs->document()->resource(QTextDocument::ImageResource, QUrl(source)).isValid(),
                     qPrintable(source));
        const QString shown = about->webs->toPlainText();
        QVERIFY2(shown.contains("About us"), qPrintable(shown));
        QVERIFY(!shown.contains("document.title"));
        // Each line break of the page became "<br/>": the two words sit on lines of their own (a
        // bare line break in HTML would be a space).
        QVERIFY2(shown.contains("one\ntwo"), qPrintable(shown));
        // Clicking the link must open nothing, inside or outside the view.
        QVERIFY(!about->webs->openLinks() && !about->webs->openExternalLinks());
        // The bare text is kept, hidden.
        QVERIFY(about->txt_aboutUs->isHidden());
        // The hidden text is the tag-stripped page, so the h2 heading becomes its own first line.
        QVERIFY(about->txt_aboutUs->toPlainText().startsWith("About us\n"));
    }

    void aboutDemoPage()
    {
        AboutUsVC *about = open<AboutUsVC>("AboutUsVC", "getAboutUs");
        QVERIFY(about);
        // With no page set, the fixture's own demo page is shown.
        QVERIFY(about->webs->toPlainText().contains("About Quorvantel"));
        harness::saveScreenshot("about-us");
    }

    void convertHTML_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        // Tags are dropped and the result is trimmed at both ends.
        QTest::newRow("bold word with spaces") << "  <b>word</b>  " << "word";
        // The line break between the paragraphs survives because only tags are removed.
        QTest::newRow("repeated tags") << "<p>a</p>\n<p>b</p>" << "a\nb";
        QTest::newRow("attributes") << "<a href=\"x\">link</a> end" << "link end";
        QTest::newRow("no markup") << "\n plain \n" << "plain";
        // An unclosed "<" ends the walk: it must not spin on it.
        QTest::newRow("unclosed tag") << "<b>x</b> 3 < 4" << "x 3 < 4";
        // A lone "<" opens no tag, so it is kept as text.
        QTest::newRow("only an opening bracket") << "<" << "<";
        QTest::newRow("stray closing bracket") << "a > b" << "a > b";
        // An empty page yields an empty text.
        QTest::newRow("empty") << "" << "";
    }
    void convertHTML()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QCOMPARE(AboutUsVC::convertHTML(html), text);
    }

    void contactLines_data()
    {
        QTest::addColumn<QJsonValue>("data");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("demo") << QJsonValue(QJsonValue::Undefined)
                              << QStringList{"Support Email : support@quorvantel.test",
                                             "Support Contact : +44 20 7946 0000",
                                             "Business Email : business@quorvantel.test",
                                             "Business Contact : +44 20 7946 0001",
                                             "Business Address : 1 Example Street, London SW1A 2AA"};
        // Markup is shown literally, a number becomes its digits, a null shows "<null>", an empty
        // string shows nothing after the colon, and the missing address shows "(null)". The
        // "buisness" keys are spelled as the backend sends them.
        QTest::newRow("no address, markup and a number")
            << QJsonValue(QJsonObject{{"support_email_id", "<b>help</b>@x.test"},
                                      {"support_contact_no", 5550100},
                                      {"buisness_email_id", QJsonValue::Null},
                                      {"buisness_contact_no", ""}})
            << QStringList{"Support Email : <b>help</b>@x.test", "Support Contact : 5550100",
                           "Business Email : <null>", "Business Contact : ", "Business Address : (null)"};
        // Data that is not an object leaves every value showing "(null)".
        QTest::newRow("not an object") << QJsonValue(QJsonArray{1, 2})
                                       << QStringList{"Support Email : (null)", "Support Contact : (null)",
                                                      "Business Email : (null)", "Business Contact : (null)",
                                                      "Business Address : (null)"};
    }
    void contactLines()
    {
        QFETCH(QJsonValue, data);
        QFETCH(QStringList, lines);
        if (!data.isUndefined())
            QVERIFY(m_backend->state().setInformationPage("contact", data));
        ContactUsVC *contact = open<ContactUsVC>("ContactUsVC", "getContactUs");
        QVERIFY(contact);
        // Listed in the same order as the expected lines, so shown can be compared to lines as a
        // whole.
        const QList<QLabel *> labels{contact->lbl_suppert_email, contact->lbl_suppoert_contact,
                                     contact->lbl_business_email, contact->lbl_businesss_contact,
                                     contact->lbl_businessaddress};
        QStringList shown;
        for (QLabel *label : labels) {
            shown << label->text();
            // Plain text format is what keeps "<b>help</b>" literal instead of bold.
            QCOMPARE(label->textFormat(), Qt::PlainText);
        }
        QCOMPARE(shown, lines);
        if (data.isUndefined()) {
            harness::saveScreenshot("contact-us");
            QVERIFY2(harness::textThatDoesNotFit(contact->view()).isEmpty(),
                     qPrintable(harness::textThatDoesNotFit(contact->view()).join('\n')));
        }
    }

    // A page past the bounds (its text, its markup, its number of entries) is refused whole with
    // the screen's message; one at the bounds shows.
    void oversizedPagesAreRefusedWhole_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QJsonValue>("data");
        QTest::addColumn<bool>("shown");
        const qsizetype characters = InformationScreen::kMaximumPageCharacters;
        const qsizetype tags = InformationScreen::kMaximumPageTags;
        // The word is exactly the character bound long, and nested is exactly the tag bound of
        // "<b>" tags; one more "w" or one extra "<i>" goes one past.
        const QString word = QString(characters, QLatin1Char('w'));
        const QString nested = QString("<b>").repeated(tags);
        QTest::newRow("about: text at the bound") << "about" << QJsonValue(QJsonObject{{"page_description", word}}) << true;
        QTest::newRow("about: text past it")
            << "about" << QJsonValue(QJsonObject{{"page_description", word + "w"}}) << false;
        QTest::newRow("about: tags at the bound")
            << "about" << QJsonValue(QJsonObject{{"page_description", nested + "text"}}) << true;
        QTest::newRow("about: tags past it")
            << "about" << QJsonValue(QJsonObject{{"page_description", nested + "<i>text"}}) << false;
        QJsonArray entries;
        for (int i = 0; i < InformationScreen::kMaximumEntries; ++i)
            entries.append(QJsonObject{{"question", "Q?"}, {"answer", "A."}});
        QTest::newRow("faq: entries at the bound") << "faq" << QJsonValue(entries) << true;
        entries.append(QJsonObject{{"question", "Q?"}, {"answer", "A."}});
        QTest::newRow("faq: entries past it") << "faq" << QJsonValue(entries) << false;
        const QString half = QString(characters / 2 - 2, QLatin1Char('a'));
        QTest::newRow("faq: text at the bound")
            << "faq" << QJsonValue(QJsonArray{QJsonObject{{"question", "Q?"}, {"answer", half}},
                                              QJsonObject{{"question", "Q?"}, {"answer", half}}})
            << true;
        QTest::newRow("faq: text past it")
            << "faq" << QJsonValue(QJsonArray{QJsonObject{{"question", "Q?"}, {"answer", half}},
                                              QJsonObject{{"question", "Q?"}, {"answer", half + "a"}}})
            << false;
        QTest::newRow("contact: a value past the bound")
            << "contact" << QJsonValue(QJsonObject{{"buisness_address", word}}) << false;
    }
    void oversizedPagesAreRefusedWhole()
    {
        QFETCH(QString, page);
        QFETCH(QJsonValue, data);
        QFETCH(bool, shown);
        QVERIFY(m_backend->state().setInformationPage(page, data));
        QStringList texts;
        if (page == "about") {
            AboutUsVC *about = open<AboutUsVC>("AboutUsVC", "getAboutUs");
            QVERIFY(about);
            texts << about->webs->toPlainText() << about->txt_aboutUs->toPlainText();
        } else if (page == "faq") {
            FAQVc *faq = open<FAQVc>("FAQVc", "getFaq");
            QVERIFY(faq);
            QCOMPARE(faq->tbl_list->isHidden(), !shown);
            texts << (faq->array_list.isEmpty() ? QString() : QString("entries"));
            if (shown) {
                // A page at the bound must still be usable: an opened row shows its answer.
                faq->didSelectRowAtIndexPath(faq->tbl_list, IndexPath::forRow(1));
                QVERIFY(rowHeight(faq->tbl_list, 1) > 60 + 10);
            }
        } else {
            ContactUsVC *contact = open<ContactUsVC>("ContactUsVC", "getContactUs");
            QVERIFY(contact);
            texts << contact->lbl_suppert_email->text() << contact->lbl_businessaddress->text();
        }
        if (shown) {
            // Waits so that a wrongly raised refusal toast would have arrived before its absence
            // is checked.
            QTest::qWait(200);
            QVERIFY(!Toast::recentTexts().contains(InformationScreen::kPageTooLargeMessage));
        } else {
            QTRY_VERIFY(Toast::recentTexts().contains(InformationScreen::kPageTooLargeMessage));
        }
        // Refusal is whole: a refused page leaves every collected text empty, and a shown page
        // leaves none of them empty.
        for (const QString &text : std::as_const(texts))
            QCOMPARE(text.isEmpty(), !shown);
        if (QTest::currentDataTag() == QLatin1String("about: text at the bound"))
            harness::saveScreenshot("about-us-one-long-word");
        if (QTest::currentDataTag() == QLatin1String("contact: a value past the bound"))
            harness::saveScreenshot("contact-us-refused");
    }

    void refusalShowsTheMessage()
    {
        // The next getContactUs is answered once with status false, code 400001 and this message.
        m_backend->answerOnce("getContactUs", false, 400001, "Contact details are not available");
        ContactUsVC *contact = open<ContactUsVC>("ContactUsVC", "getContactUs");
        QVERIFY(contact);
        QTRY_COMPARE(Toast::lastText(), QString("Contact details are not available"));
        QVERIFY(contact->lbl_suppert_email->text().isEmpty());
        // After a refusal the progress overlay must be gone, or the screen would stay blocked.
        QVERIFY(!ProgressHUD::isShown(contact->view()));
        // Back leaves the screen.
        QTest::mouseClick(contact->view_header->findChild<QPushButton *>(), Qt::LeftButton);
        QTRY_VERIFY(topScreen() != contact);
    }
};

// Creates the application object that the widget-based screens need and runs every test slot.
QTEST_MAIN(InformationTest)
#include "tst_information.moc"
