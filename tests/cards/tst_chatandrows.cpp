// The chat placeholder screen and the connection row cell, driven as a person would.
#include "CardTestKit.h"
#include "connections/HomeContactsCell.h"
#include "core/ui/LayoutConstraint.h"
#include "home/ChatVC.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/View.h"

#include <QGraphicsEffect>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace cardkit;

// Each test launches the app signed in as account "101" against one local backend, which is
// started once for the whole run, and ends the launch afterwards.
class ChatAndRowsTest : public QObject
{
    Q_OBJECT

private:
    // Started in initTestCase and kept for every test; each init signs in against it.
    std::unique_ptr<LocalBackend> m_backend;

private slots:
    void initTestCase() { m_backend = backendfixture::startBackend(); }
    // Every test starts from a fresh launch; cleanup ends it, so the next init begins on a new
    // screen stack.
    void init() { launchSignedIn(*m_backend, "101"); }
    void cleanup() { harness::terminate(); }

    void chatPlaceholderComesAndGoes()
    {
        // The chat screen opens with its untouched text area showing ChatVC::kPlaceholder as real
        // text.
        auto *chat = pushCard<ChatVC>(QStringLiteral("ChatVC"));
        QPlainTextEdit *text = chat->txt_chat_data;
        QCOMPARE(text->toPlainText(), ChatVC::kPlaceholder);
        auto *send = chat->chat_view->findChild<QPushButton *>("sendButton");

        // Tapping in empties the untouched area; leaving it empty brings the placeholder back.
        QTest::mouseClick(text->viewport(), Qt::LeftButton);
        // QTRY_VERIFY because the focus arrives through the event loop, not at once after the
        // click.
        QTRY_VERIFY(text->hasFocus());
        QCOMPARE(text->toPlainText(), QString());
        // Moving the focus to the send button ends the area's editing, and an empty area then gets
        // the placeholder back.
        send->setFocus();
        QCOMPARE(text->toPlainText(), ChatVC::kPlaceholder);

        // Typed text stays, and sending leaves it in place.
        QTest::mouseClick(text->viewport(), Qt::LeftButton);
        QTest::keyClicks(text, "Hello there");
        QTest::mouseClick(send, Qt::LeftButton);
        // The focus leaves once more after the send; text that isn't empty must survive it
        // unchanged.
        send->setFocus();
        QCOMPARE(text->toPlainText(), QString("Hello there"));
        harness::saveScreenshot("chat");

        // Typed text equal to the placeholder is taken for it when editing starts again.
        text->setFocus();
        // Selects all so the typed placeholder replaces "Hello there" instead of being appended to
        // it.
        text->selectAll();
        QTest::keyClicks(text, ChatVC::kPlaceholder);
        send->setFocus();
        // Focus away and back starts a new editing with a text equal to the placeholder, which the
        // screen treats as its own placeholder and empties.
        text->setFocus();
        QCOMPARE(text->toPlainText(), QString());

        // The header's back button pops the chat screen; the test only checks that something else
        // is on top.
        QTest::mouseClick(chat->view_header->findChild<QPushButton *>("backButton"), Qt::LeftButton);
        QVERIFY(topScreen() != chat);
    }

    void contactRowStylesItself()
    {
        // A cell made on its own, with no list around it, already carries its styling after
        // construction.
        HomeContactsCell cell;
        QCOMPARE(cell.lbl_business->height(), 24);
        QCOMPARE(platform::layerOf(cell.lbl_business).cornerRadius, 12.0);
        QVERIFY(platform::layerOf(cell.lbl_business).masksToBounds);
        // The friendly label is rounded to a pill: its radius is half its height, whatever that
        // height is.
        QCOMPARE(platform::layerOf(cell.lbl_friendly).cornerRadius, cell.lbl_friendly->height() / 2.0);
        QCOMPARE(platform::layerOf(cell.img_icon).cornerRadius, 10.0);
        QVERIFY(platform::layerOf(cell.img_icon).masksToBounds);
        const platform::Layer &back = platform::layerOf(cell.view_back);
        QCOMPARE(back.borderWidth, 0.5);
        QCOMPARE(back.borderColor, QColor(Qt::lightGray));
        QCOMPARE(back.cornerRadius, 10.0);
        QVERIFY(!cell.view_back->graphicsEffect()); // no shadow
    }

    // The lists add the swipe targets and move the row: -60 uncovers the delete button, 10
    // covers it again.
    void swipesReachTheListAndTheRowOpens()
    {
        // A bare widget stands in for the list; the test adds the swipe targets itself below, as
        // the lists do.
        QWidget list;
        list.resize(375, 100);
        auto *cell = new HomeContactsCell;
        cell->setParent(&list);
        cell->setGeometry(0, 0, 375, 100);
        // The back view is given a width of 355 before the window shows, so layout places it
        // inside the 375-wide cell.
        cell->backView_WContraint->setConstant(355);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // Both recognisers sit on view_back, so drags anywhere on it, even over its labels, reach
        // them.
        QCOMPARE(cell->swipe_left->view(), cell->view_back);
        QCOMPARE(cell->swipe_right->view(), cell->view_back);

        QObject target;
        QStringList swipes;
        // The left handler does what a list does: it shows the delete button and sets
        // kOpenLeftSpace, which must put the back view at x = -60.
        cell->swipe_left->addTarget(&target, [&](platform::GestureRecognizer *) {
            swipes << "left";
            cell->btn_delete->show();
            cell->leftSpace_Constraint->setConstant(HomeContactsCell::kOpenLeftSpace);
        });
        cell->swipe_right->addTarget(&target, [&](platform::GestureRecognizer *) {
            swipes << "right";
            cell->leftSpace_Constraint->setConstant(HomeContactsCell::kClosedLeftSpace);
        });
        // Before any swipe the back view covers the delete button.
        QVERIFY(cell->view_back->geometry().contains(cell->btn_delete->geometry()));

        // The drag starts over the subtitle label, mapped into view_back's coordinates, so the
        // swipe must still reach view_back's recogniser.
        const QPoint from = cell->lbl_sub_title->mapTo(cell->view_back, QPoint(100, 5));
        QTest::mousePress(cell->view_back, Qt::LeftButton, {}, from);
        // An 80-pixel move to the left counts as exactly one left swipe.
        QTest::mouseMove(cell->view_back, from - QPoint(80, 0));
        QTest::mouseRelease(cell->view_back, Qt::LeftButton, {}, from - QPoint(80, 0));
        QCOMPARE(swipes, QStringList{"left"});
        QCOMPARE(cell->view_back->x(), -60);
        // At x = -60 the back view no longer overlaps the delete button, which is now uncovered.
        QVERIFY(!cell->view_back->geometry().intersects(cell->btn_delete->geometry()));

        const QPoint at = cell->view_back->rect().center();
        QTest::mousePress(cell->view_back, Qt::LeftButton, {}, at);
        QTest::mouseMove(cell->view_back, at + QPoint(80, 0));
        QTest::mouseRelease(cell->view_back, Qt::LeftButton, {}, at + QPoint(80, 0));
        QCOMPARE(swipes, QStringList({"left", "right"}));
        // kClosedLeftSpace brings the back view back to x = 10.
        QCOMPARE(cell->view_back->x(), 10);
    }
};

QTEST_MAIN(ChatAndRowsTest)
#include "tst_chatandrows.moc"
