// Push registration and the in-app banner a remote notification shows.
#include "app/AlertNotification.h"
#include "app/AppDelegate.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/storage/UserDefaults.h"
#include "platform/services/UserNotificationCenter.h"
#include "platform/ui/Window.h"
#include "support/AppHarness.h"

#include <QJsonDocument>
#include <QLabel>
#include <QTest>

using namespace platform;

namespace {
// The payload's "message" field carries this compact JSON text, which is a second document nested
// inside the payload.
QString innerMessage(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Only direct children of the main window count. The tests treat the last child in this list as
// the banner drawn on top.
QList<AlertNotification *> banners()
{
    return Application::shared().window()->findChildren<AlertNotification *>(QString(), Qt::FindDirectChildrenOnly);
}
} // namespace

class PushBannerTest : public QObject
{
    Q_OBJECT
    AppDelegate *m_delegate = nullptr;

    // A live-channel message opens the gate for the next banner.
    void channelMessage() { m_delegate->didReceiveMessageWithString(nullptr, "{}"); }

private slots:
    void initTestCase() { harness::initTestEnvironment(); }
    // A freshly launched delegate for every test function and every data row gives each case a
    // closed gate and no leftover banners.
    void init() { m_delegate = harness::launch(); }
    void cleanup() { harness::terminate(); }

    // The device token is kept under devToken as hex text. 64 characters means 32 bytes, and
    // DEVIDE_ID must hold the same text.
    void registrationKeepsTheTokenAsHexText()
    {
        m_delegate->registerForRemoteNotificationsMethod();
        QTRY_VERIFY(!UserDefaults::standard().stringForKey("devToken").isEmpty());
        const QString token = UserDefaults::standard().stringForKey("devToken");
        QCOMPARE(token, QString::fromLatin1(UserNotificationCenter::current().deviceToken().toHex()));
        QCOMPARE(token.size(), 64);
        QCOMPARE(m_delegate->DEVIDE_ID, token);
    }

    // The title falls back to "New Message" without customer_name. The message falls back to it
    // when the inner text is empty or the outer message is not JSON. The image view stays hidden
    // when img_link is absent, empty or "No".
    void bannerTexts_data()
    {
        QTest::addColumn<QVariantMap>("payload");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("textOnly");
        QTest::newRow("name and text, no image")
            << QVariantMap{{"customer_name", "Maya"}, {"message", innerMessage({{"message", "Hi there"}, {"img_link", "No"}})}}
            << "Maya" << "Hi there" << true;
        QTest::newRow("empty texts") << QVariantMap{{"message", innerMessage({{"message", ""}, {"img_link", ""}})}}
                                     << "New Message" << "New Message" << true;
        QTest::newRow("no image link") << QVariantMap{{"customer_name", "Jonas"}, {"message", innerMessage({{"message", "Yo"}})}}
                                       << "Jonas" << "Yo" << true;
        QTest::newRow("message not JSON") << QVariantMap{{"customer_name", "Elena"}, {"message", "plain words"}}
                                          << "Elena" << "New Message" << true;
        QTest::newRow("with image")
            << QVariantMap{{"customer_name", "Priya"},
                           {"message", innerMessage({{"message", "Photo"}, {"img_link", "http://127.0.0.1:1/p.jpg"}})}}
            << "Priya" << "Photo" << false;
    }
    void bannerTexts()
    {
        QFETCH(QVariantMap, payload);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(bool, textOnly);
        // Opens the gate, since without a channel message no banner appears.
        channelMessage();
        UserNotificationCenter::current().deliverRemoteNotification(payload);
        QCOMPARE(banners().size(), 1);
        AlertNotification *banner = banners().first();
        // The banner spans the full screen width, 85 high, at the top. A plain-text title shows
        // any markup in a name literally.
        QCOMPARE(banner->geometry(), QRect(0, 0, Window::mainScreenBounds().width(), 85));
        QCOMPARE(banner->title_lbl->text(), title);
        QCOMPARE(banner->message_lbl->text(), message);
        QCOMPARE(banner->title_lbl->textFormat(), Qt::PlainText);
        QCOMPARE(banner->msg_imag->isHidden(), textOnly);
        if (textOnly)
            QCOMPARE(banner->message_lbl->geometry(), QRect(65, 27, banner->bg_View->width() - 80, 24));
        QCOMPARE(Application::shared().applicationIconBadgeNumber(), 0);
        // The screenshot is named from the data tag with spaces turned to hyphens, for example
        // "banner-no-image-link".
        harness::saveScreenshot(QStringLiteral("banner-%1").arg(QTest::currentDataTag()).replace(' ', '-'));
    }

    void theGateAndTheSignOnKey()
    {
        // The badge starts at 3 so the test can tell whether delivering cleared it. With no banner
        // shown, it stays 3.
        Application::shared().setApplicationIconBadgeNumber(3);
        UserNotificationCenter::current().deliverRemoteNotification({{"customer_name", "Maya"}});
        QVERIFY(banners().isEmpty()); // no channel message since the last banner
        QCOMPARE(Application::shared().applicationIconBadgeNumber(), 3);

        channelMessage();
        // The sign-on key shows nothing, yet it uses up the gate that channelMessage opened.
        UserNotificationCenter::current().deliverRemoteNotification({{"key", "socket_connected"}});
        QVERIFY(banners().isEmpty());
        // ...and the gate is closed again.
        UserNotificationCenter::current().deliverRemoteNotification({{"customer_name", "Maya"}});
        QVERIFY(banners().isEmpty());
    }

    // Its life shortened from five seconds to two; the second comes while the first is up.
    void eachBannerGoesAfterItsOwnLife()
    {
        // The first banner is shown at 0 s and the second at about 0.7 s, each living 2 s. The
        // first should go at about 2.0 s and the second at about 2.7 s. "Second" surviving alone
        // proves each banner runs its own timer, rather than one restarted or shared timer.
        m_delegate->setBannerTimingForTesting(2.0);
        channelMessage();
        UserNotificationCenter::current().deliverRemoteNotification({{"customer_name", "First"}});
        QTest::qWait(700); // the two lives apart, not a wait for something to happen
        channelMessage();
        UserNotificationCenter::current().deliverRemoteNotification({{"customer_name", "Second"}});
        QCOMPARE(banners().size(), 2);
        QCOMPARE(banners().last()->title_lbl->text(), QString("Second")); // the newer one on top
        QTRY_COMPARE_WITH_TIMEOUT(banners().size(), 1, 4000);
        QCOMPARE(banners().first()->title_lbl->text(), QString("Second"));
        QTRY_COMPARE_WITH_TIMEOUT(banners().size(), 0, 3000);
    }
};

QTEST_MAIN(PushBannerTest)
#include "tst_pushbanner.moc"
