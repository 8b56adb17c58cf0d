// The country lists: the landing screen's fetch, the search screen's filter and choice, the
// picker overlay and the lists built from the platform's region data.
#include "AccountTestSupport.h"
#include "core/ui/SearchCell.h"
#include "core/ui/SearchVC.h"
#include "core/store/StoreManager.h"
#include "core/ui/MobileCountryCodes.h"
#include "core/ui/PopUpPickerView.h"
#include "account/ViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toast.h"
#include "platform/storage/UserDefaults.h"
#include "support/BackendFixture.h"
#include "support/Waiting.h"

#include <QLabel>
#include <QListWidget>
#include <QLineEdit>

using namespace accounttest;
using platform::Toast;

namespace {

// Counts the backend journal's requests to one endpoint.
int requestsTo(const LocalBackend &backend, const QString &endpoint)
{
    return int(backend.requestsTo(endpoint).size());
}

// Replaces the store's countries with the given rows of [iso, nicename, phone code], numbered from
// 1. The name is the nicename upper-cased, so the picker shows "UNITED KINGDOM" for the third row.
void fillCountries(const QList<QStringList> &rows)
{
    StoreManager *store = StoreManager::shared();
    store->country_list.clear();
    int id = 1;
    for (const QStringList &row : rows)
        store->CountriesList({{"id", id++}, {"iso", row.at(0)}, {"name", row.at(1).toUpper()}, {"nicename", row.at(1)},
                              {"phonecode", row.at(2)}});
}

// The row order matters: the picker test counts on index 2 and 3. The last row's code is not two
// letters, for the flag test.
const QList<QStringList> kCountries = {
    {"CW", "Curaçao", "599"}, {"RE", "Réunion", "262"}, {"GB", "United Kingdom", "44"},
    {"US", "United States", "1"}, {"../x", "Nowhere", "0"},
};

// Records what the search hands over and every row the picker reports. Being a QObject is what
// lets the picker accept it, as the checks below show.
struct Chooser : QObject, SearchViewDelegates, PickerCustomDelegates
{
    std::shared_ptr<CountryModel> country;
    QList<int> rows;
    void SearchSelected_CountryIndexPath(const std::shared_ptr<CountryModel> &chosen) override { country = chosen; }
    void PickerSelect_clickedIndexPath(int row) override { rows.append(row); }
};

// The picker takes only delegates whose going it can see: a delegate that is no QObject does not
// compile (it used to be taken and then silently never called).
struct PlainChooser : PickerCustomDelegates
{
    void PickerSelect_clickedIndexPath(int) override {}
};
// True only when setDelegate compiles for a pointer to that delegate type.
template <typename Delegate>
concept PickerTakes = requires(PopUpPickerView picker, Delegate *delegate) { picker.setDelegate(delegate); };
static_assert(PickerTakes<Chooser>);
static_assert(!PickerTakes<PlainChooser>);
static_assert(!PickerTakes<PickerCustomDelegates>);

// Types as a keyboard does, letter by letter, accented letters included.
void typeText(QWidget *field, const QString &text)
{
    // Each character goes out as a key with no key code and that character as its text, so
    // accented characters reach the field exactly as typed.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

QStringList shownNames(SearchVC *search)
{
    QStringList names;
    // array_list holds the rows the search currently shows, in list order.
    for (const auto &country : search->array_list)
        names.append(country->nicename);
    return names;
}

} // namespace

class CountrySearchTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<LocalBackend> m_backend;

    SearchVC *openSearch(Chooser *chooser)
    {
        // The delegate is set before the push, and the push is not animated, so the screen is on
        // top at once.
        auto *search = new SearchVC;
        search->setDelegates(chooser);
        navigation()->pushViewController(search, false);
        return search;
    }

private slots:
    // One local backend serves the whole suite; each test only clears its journal.
    void initTestCase() { m_backend = backendfixture::startBackend(); }

    void init()
    {
        // Stored state, the request journal and recent toasts are cleared before each test, so the
        // counts and toast texts belong to that test alone.
        harness::clearStoredState();
        m_backend->clearJournal();
        Toast::clearRecent();
    }

    void cleanup() { harness::terminate(); }

    void landingFetchesOnlyWhileTheListIsEmpty()
    {
        harness::launch();
        // The launch's landing screen fills the list from the backend, and the test waits until it
        // has.
        QTRY_VERIFY(!StoreManager::shared()->country_list.isEmpty());
        harness::saveScreenshot("landing");
        const int countries = int(StoreManager::shared()->country_list.size());
        QVERIFY(countries > 200); // every region the phone numbers know
        QCOMPARE(requestsTo(*m_backend, "getCountries"), 1);
        const auto india = std::find_if(StoreManager::shared()->country_list.cbegin(), StoreManager::shared()->country_list.cend(),
                                        [](const auto &c) { return c->iso == "IN"; });
        QVERIFY(india != StoreManager::shared()->country_list.cend());
        QCOMPARE((*india)->phonecode, QString("91"));
        QCOMPARE((*india)->iso3, QString("IND"));
        QCOMPARE((*india)->numcode, QString("356"));

        // A second landing screen loads its view while the list is already filled. After a backend
        // round trip the request count still reads one, and the list is unchanged.
        ViewController again;
        again.view();
        QVERIFY(harness::backendRoundTrip());
        QCOMPARE(requestsTo(*m_backend, "getCountries"), 1);
        QCOMPARE(StoreManager::shared()->country_list.size(), countries);
    }

    void landingRefusalShowsTheMessageAndLeavesTheListEmpty_data()
    {
        QTest::addColumn<bool>("status");
        QTest::addColumn<QString>("toast");
        // A refused answer (status false, code 400001) shows its message. A successful answer
        // carrying no countries shows no toast. In both cases the list stays empty.
        QTest::newRow("refused") << false << "Countries unavailable";
        QTest::newRow("empty list") << true << "";
    }
    void landingRefusalShowsTheMessageAndLeavesTheListEmpty()
    {
        QFETCH(bool, status);
        QFETCH(QString, toast);
        // answerOnce shapes only the next getCountries answer. The launch that follows makes that
        // request.
        m_backend->answerOnce("getCountries", status, status ? 200 : 400001, toast);
        harness::launch();
        auto *landing = harness::waitForTop<ViewController>();
        QVERIFY(landing);
        // The overlay goes once the answer is handled (a round trip may overtake that answer).
        QVERIFY(harness::waitForAnswer(*m_backend, "getCountries", landing->view()));
        QCOMPARE(requestsTo(*m_backend, "getCountries"), 1);
        // An empty expected text stands for no toast at all, not a toast with empty text.
        QTRY_COMPARE(Toast::recentTexts(), toast.isEmpty() ? QStringList() : QStringList{toast});
        QVERIFY(StoreManager::shared()->country_list.isEmpty());
    }

    void searchIgnoresCaseAndAccents_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        // Matching finds the typed text anywhere in the name and ignores case and accents both
        // ways. With several matches they keep the list's order.
        QTest::newRow("anywhere, any case") << "KINGdom" << QStringList{"United Kingdom"};
        QTest::newRow("several") << "united" << QStringList{"United Kingdom", "United States"};
        QTest::newRow("plain finds accented") << "curacao" << QStringList{"Curaçao"};
        QTest::newRow("accented finds plain") << "Stätes" << QStringList{"United States"};
        QTest::newRow("accented capitals") << "RÉUN" << QStringList{"Réunion"};
        QTest::newRow("nothing") << "zz" << QStringList{};
    }
    void searchIgnoresCaseAndAccents()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        harness::launch();
        QTRY_VERIFY(!StoreManager::shared()->country_list.isEmpty());
        // Filling after the launch's fetch has finished replaces the fetched countries with the
        // five test rows, so the launch cannot overwrite them.
        fillCountries(kCountries);
        Chooser chooser;
        SearchVC *search = openSearch(&chooser);
        // The clear button stays hidden while the field is empty, and every row is listed.
        QVERIFY(search->btn_clear->isHidden());
        QCOMPARE(search->tbl_list->numberOfRowsInSection(0), kCountries.size());

        typeText(search->txt_search, typed);
        QCOMPARE(shownNames(search), shown);
        QCOMPARE(search->tbl_list->numberOfRowsInSection(0), shown.size());
        QVERIFY(!search->btn_clear->isHidden());

        // Clearing empties the field, restores the full list and hides the button again.
        QTest::mouseClick(search->btn_clear, Qt::LeftButton);
        QCOMPARE(search->txt_search->text(), QString());
        QCOMPARE(search->array_list.size(), kCountries.size());
        QVERIFY(search->btn_clear->isHidden());
    }

    void choosingAFilteredRowHandsOverThatCountry()
    {
        harness::launch();
        QTRY_VERIFY(!StoreManager::shared()->country_list.isEmpty());
        fillCountries(kCountries);
        Chooser chooser;
        SearchVC *search = openSearch(&chooser);
        QTest::keyClicks(search->txt_search, "united");
        // "united" leaves United Kingdom at row 0 and United States at row 1. The title reads
        // "+code - NAME", with the upper-cased name.
        auto *row = static_cast<SearchCell *>(search->cellForRowAtIndexPath(search->tbl_list, platform::IndexPath::forRow(1)));
        QCOMPARE(row->lbl_title->text(), QString("+1 - UNITED STATES"));
        QVERIFY(!row->img_icon->image().isNull()); // the bundled us.png
        QCOMPARE(search->tbl_list->rectForRowAtIndexPath(platform::IndexPath::forRow(1)).height(), 60);
        harness::saveScreenshot("country-search");

        // Tapping the row hands the country to the delegate, stores the same object as the store's
        // choice, and takes the search screen off the top.
        QVERIFY(platform::tapRowAtIndexPath(search->tbl_list, platform::IndexPath::forRow(1)));
        QVERIFY(chooser.country);
        QCOMPARE(chooser.country->iso, QString("US"));
        QCOMPARE(StoreManager::shared()->country_model, chooser.country);
        QTRY_VERIFY(navigation()->topViewController() != search);
    }

    void flagsAreNamedByTwoLettersOnly()
    {
        harness::launch();
        QTRY_VERIFY(!StoreManager::shared()->country_list.isEmpty());
        fillCountries(kCountries);
        Chooser chooser;
        SearchVC *search = openSearch(&chooser);
        // "nowhere" leaves only the row whose code is not two letters. Its cell gets no image.
        QTest::keyClicks(search->txt_search, "nowhere");
        auto *row = static_cast<SearchCell *>(search->cellForRowAtIndexPath(search->tbl_list, platform::IndexPath::forRow(0)));
        QVERIFY(row->img_icon->image().isNull());
        // Going back chooses nothing.
        search->BackClick();
        QVERIFY(!chooser.country);
    }

    void pickerReportsRowZeroWithoutATurn()
    {
        harness::launch();
        QTRY_VERIFY(!StoreManager::shared()->country_list.isEmpty());
        fillCountries(kCountries);
        // A plain host widget of the phone's portrait size holds the picker instead of the window.
        QWidget host;
        host.resize(375, 667);
        host.show();
        Chooser chooser;
        QPointer<PopUpPickerView> picker = new PopUpPickerView(&host);
        picker->setDelegate(&chooser);
        picker->show();
        // The picker lists the store's countries by their upper-cased names.
        QCOMPARE(picker->pick_country->count(), kCountries.size());
        QCOMPARE(picker->pick_country->item(2)->text(), QString("UNITED KINGDOM"));

        // A turn, then the overlay is drawn again: the choice starts over at row 0.
        picker->pick_country->setCurrentRow(3);
        // Turning to a row records it in selected_id.
        QCOMPARE(picker->selected_id, 3);
        picker->hide();
        picker->show();
        // Select reports only row 0 here, and the picker then frees itself, which the QPointer
        // shows by going null.
        QTest::mouseClick(picker->findChild<QPushButton *>("btn_select"), Qt::LeftButton);
        QCOMPARE(chooser.rows, QList<int>{0});
        QTRY_VERIFY(!picker);
    }

    // Closing takes the whole picker away, the dimmed backdrop with it (left behind, it swallowed
    // every click), and chooses nothing.
    void pickerCloseRemovesTheWholeOverlay()
    {
        // No launch is needed: the test only checks that the overlay covers the host and goes
        // away.
        QWidget host;
        host.resize(375, 667);
        host.show();
        Chooser chooser;
        QPointer<PopUpPickerView> picker = new PopUpPickerView(&host);
        picker->setDelegate(&chooser);
        picker->show();
        QCOMPARE(host.childAt(20, 20), picker.data()); // the backdrop covers the screen
        QTest::mouseClick(picker->findChild<QPushButton *>("btn_close"), Qt::LeftButton);
        // After close, nothing at all is left under that point in the host.
        QCOMPARE(host.childAt(20, 20), nullptr);
        QTRY_VERIFY(!picker);
        // Closing reports no row to the delegate.
        QVERIFY(chooser.rows.isEmpty());
    }

    void regionListsFollowTheLanguageSetting()
    {
        platform::UserDefaults &defaults = platform::UserDefaults::standard();
        defaults.setString("en", "language");
        // With the language set to "en", the list holds English names with ISO code and "+" dial
        // code, sorted by name.
        QList<QJsonObject> english = MobileCountryCodes::sharedInstance().countryNamWithDialingCodes();
        QVERIFY(english.size() > 200);
        const auto find = [](const QList<QJsonObject> &entries, const QString &iso) {
            for (const QJsonObject &entry : entries)
                if (entry.value("ISOCode").toString() == iso)
                    return entry;
            return QJsonObject();
        };
        QCOMPARE(find(english, "DE"), (QJsonObject{{"Country", "Germany"}, {"ISOCode", "DE"}, {"DailCode", "+49"}}));
        // Each name is compared with the one before it, as QString compares them, so the order
        // holds across the whole list.
        for (int i = 1; i < english.size(); ++i)
            QVERIFY(english.at(i - 1).value("Country").toString() <= english.at(i).value("Country").toString());

        // With no language stored, the names come in Arabic, as the Egypt entry shows; its dial
        // code is unchanged.
        defaults.removeObjectForKey("language");
        const QList<QJsonObject> arabic = MobileCountryCodes::sharedInstance().countryNamWithDialingCodes();
        QCOMPARE(find(arabic, "EG").value("Country").toString(), QString("مصر"));
        QCOMPARE(find(arabic, "EG").value("DailCode").toString(), QString("+20"));

        // No SIM on a desktop: the locale's country, named in English.
        QLocale::setDefault(QLocale("en_IN"));
        const QJsonObject here = MobileCountryCodes::sharedInstance().currentCountry_ISOcode_UsingSIM();
        // The default locale is put back before the comparison, so a failed QCOMPARE, which
        // returns at once, cannot leave en_IN behind for later tests.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(here, (QJsonObject{{"Country", "India"}, {"ISOCode", "IN"}, {"DailCode", "+91"}}));
    }
};

QTEST_MAIN(CountrySearchTest)
#include "tst_countrysearch.moc"
