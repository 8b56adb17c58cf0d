// The safe HTML view: a page's text shows, but nothing it names is fetched or read, no script
// runs or shows, and a link opens nothing.
#include "platform/ui/SafeHTMLView.h"
#include "support/ForbiddenSources.h"
#include "support/Waiting.h"

#include <QDesktopServices>
#include <QTest>
#include <QTextDocument>

using platform::SafeHTMLView;

namespace {

// Records the URLs the desktop would be asked to open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};


} // namespace

class SafeHTMLViewTest : public QObject
{
    Q_OBJECT

private slots:
    void loadsNoResourceOfAnyScheme()
    {
        // A local server stands in for a remote host, and a real image on disk and in the
        // resources: nothing may reach the one or read the others.
        ForbiddenSources forbidden;
        QVERIFY(forbidden.isReady());
        const QString port = forbidden.port();
        const QStringList sources = {
            forbidden.url(QStringLiteral("a.png")), QStringLiteral("https://127.0.0.1:%1/b.png").arg(port),
            forbidden.fileUrl(), forbidden.file(), QStringLiteral("qrc:/qt-project.org/styles/commonstyle/images/up-16.png"),
            QStringLiteral("data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==")};
        QString page = QStringLiteral("<html><head><link rel=\"stylesheet\" href=\"http://127.0.0.1:%1/s.css\">"
                                      "<style>body { background-image: url(http://127.0.0.1:%1/bg.png); }</style></head>"
                                      "<body background=\"http://127.0.0.1:%1/body.png\"><p>About</p>")
                           .arg(port);
        for (const QString &source : sources)
            page += QStringLiteral("<img src=\"%1\">").arg(source);
        page += QStringLiteral("</body></html>");

        SafeHTMLView view;
        view.resize(300, 400);
        view.loadHTMLString(page);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.grab(); // paints, as a person would see it
        QTest::qWait(300);

        QCOMPARE(forbidden.connections(), 0);
        QVERIFY(view.toPlainText().contains(QStringLiteral("About")));
        for (const QString &source : sources) {
            QVERIFY2(!view.document()->resource(QTextDocument::ImageResource, QUrl(source)).isValid(),
                     qPrintable(source));
            QVERIFY2(view.loadResource(QTextDocument::ImageResource, QUrl(source)).isNull(), qPrintable(source));
        }
    }

    void scriptsNeitherRunNorShow_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("closed") << "<p>Hello</p><script>document.title = 'ran';</script><p>World</p>";
        QTest::newRow("capitals, attributes") << "<p>Hello</p><SCRIPT type=\"text/javascript\">alert(1)</SCRIPT ><p>World</p>";
        QTest::newRow("never closed") << "<p>Hello</p><p>World</p><script>alert(1)";
    }
    void scriptsNeitherRunNorShow()
    {
        QFETCH(QString, page);
        SafeHTMLView view;
        view.setWindowTitle(QStringLiteral("untouched"));
        view.loadHTMLString(page);
        const QString text = view.toPlainText();
        QVERIFY(text.contains(QStringLiteral("Hello")));
        QVERIFY(text.contains(QStringLiteral("World")));
        QVERIFY2(!text.contains(QStringLiteral("alert")) && !text.contains(QStringLiteral("document")), qPrintable(text));
        QCOMPARE(view.windowTitle(), QStringLiteral("untouched"));
    }

    // A very long word wraps within the view and reads as it came; the break opportunities that
    // keep its layout cheap never land in a tag or a character reference.
    void longRunsWrapAndReadTheSame()
    {
        const QString word(300, QLatin1Char('w'));
        const QString reference = QString(46, QLatin1Char('x')) + QStringLiteral("&amp;&#x41;") + QString(60, QLatin1Char('y'));
        const QString href = QStringLiteral("https://example.com/") + QString(200, QLatin1Char('p'));
        SafeHTMLView view;
        view.resize(300, 400);
        view.loadHTMLString(QStringLiteral("<p><b>%1</b></p><p>%2</p><p><a href=\"%3\">link</a></p>").arg(word, reference, href));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QString shown = view.toPlainText();
        shown.remove(QChar(0x200B));
        QCOMPARE(shown, word + QStringLiteral("\n") + QString(46, QLatin1Char('x')) + QStringLiteral("&A")
                            + QString(60, QLatin1Char('y')) + QStringLiteral("\nlink"));
        QVERIFY(view.toHtml().contains(href));
        QVERIFY(view.document()->size().width() <= view.viewport()->width());
        QVERIFY(view.document()->size().height() > 3 * QFontMetrics(view.font()).height()); // the word wrapped
    }

    void linksOpenNothing()
    {
        UrlRecorder recorder;
        for (const QString &scheme : {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file")})
            QDesktopServices::setUrlHandler(scheme, &recorder, "open");
        SafeHTMLView view;
        int anchors = 0;
        connect(&view, &QTextBrowser::anchorClicked, this, [&] { ++anchors; });
        view.resize(300, 200);
        view.loadHTMLString(QStringLiteral("<p><a href=\"https://www.example.com/\">A link covering the start of the page</a></p>"));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QString before = view.toHtml();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(20, 12));
        view.setFocus();
        QTest::keyClick(&view, Qt::Key_Tab);
        QTest::keyClick(&view, Qt::Key_Return);
        harness::runQueuedWork();
        QVERIFY(recorder.opened.isEmpty());
        QCOMPARE(anchors, 0);
        QCOMPARE(view.toHtml(), before); // still the same page
        for (const QString &scheme : {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file")})
            QDesktopServices::unsetUrlHandler(scheme);
    }
};

QTEST_MAIN(SafeHTMLViewTest)
#include "tst_safehtmlview.moc"
