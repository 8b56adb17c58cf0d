/*
 * Runs the country picker. viewDidLoad builds the header, search field, clear button and table,
 * with this screen as the table's data source and delegate. It then fills array_list from the
 * store's cached country_list, or fetches the list through AccountForm and reloads afterwards.
 * array_list holds the rows on screen, either the whole store list or a filtered copy, and every
 * data-source call reads it. A tap records the country in StoreManager, tells the delegate if its
 * QObject still exists, and pops the screen.
 */
#include "core/ui/SearchVC.h"

#include "core/ui/AccountForm.h"
#include "core/ui/SearchCell.h"
#include "core/net/BackendCall.h"
#include "core/store/StoreManager.h"
#include "core/text/SearchFold.h"
#include "core/ui/ScreenChrome.h"
#include "core/ui/ViewShadowBorder.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

// Outside any namespace, as the resource system needs.
static void initFlagResources()
{
    // Runs once, on the first flag lookup, through the function-local static in flagFor.
    Q_INIT_RESOURCE(flags);
}

namespace {

constexpr double kRowHeight = 60.0;

// The flags are resources named by the lower-case region code; a code is used only when it is
// two letters, so a backend value never names another resource.
QPixmap flagFor(const QString &iso)
{
    static const bool loaded = (initFlagResources(), true);
    Q_UNUSED(loaded)
    static const QRegularExpression twoLetters(QStringLiteral("^[a-z]{2}$"));
    const QString name = iso.toLower();
    if (!twoLetters.match(name).hasMatch())
        return QPixmap();
    return QPixmap(QStringLiteral(":/flags/%1.png").arg(name));
}

} // namespace

SearchVC::~SearchVC()
{
    if (tbl_list) {
        // Clears the table's pointers to this object, so no data-source or delegate call reaches a
        // destroyed screen.
        tbl_list->setDataSource(nullptr);
        tbl_list->setDelegate(nullptr);
    }
}

bool SearchVC::nicenameMatches(const QString &nicename, const QString &searchText)
{
    return SearchFold::matches(nicename, searchText);
}

void SearchVC::viewDidLoad()
{
    QWidget *root = view();
    QPushButton *back = nullptr;
    view_header = ScreenChrome::makeHeader(root, QStringLiteral("Select Country"), &back);
    view_header->setObjectName(QStringLiteral("view_header"));
    connect(back, &QPushButton::clicked, this, &SearchVC::BackClick);

    txt_search = new QLineEdit(root);
    txt_search->setObjectName(QStringLiteral("txt_search"));
    txt_search->setPlaceholderText(QStringLiteral("Search"));
    // Fixed frames for a 375-wide layout: the field is at y 66, and the clear button at (320, 70)
    // overlaps the field's right end.
    txt_search->setGeometry(15, ScreenChrome::kHeaderHeight + 10, 345, 40);
    btn_clear = new QPushButton(QStringLiteral("✕"), root);
    btn_clear->setObjectName(QStringLiteral("btn_clear"));
    // With NoFocus, pressing the clear button leaves the focus in the field.
    btn_clear->setFocusPolicy(Qt::NoFocus);
    btn_clear->setFlat(true);
    btn_clear->setGeometry(320, ScreenChrome::kHeaderHeight + 14, 32, 32);
    connect(btn_clear, &QPushButton::clicked, this, &SearchVC::ClearText);
    // Every text change re-filters the list.
    connect(txt_search, &QLineEdit::textChanged, this, &SearchVC::SearchText);
    connect(txt_search, &QLineEdit::editingFinished, this, &SearchVC::updateClearButton);
    // Return only drops the focus, because the search has already run on each change.
    connect(txt_search, &QLineEdit::returnPressed, txt_search, &QLineEdit::clearFocus);

    tbl_list = new platform::TableView(root);
    tbl_list->setObjectName(QStringLiteral("tbl_list"));
    const int top = ScreenChrome::kHeaderHeight + 60;
    // The table top is 116, which gives a height of 667 − 116 = 551.
    tbl_list->setGeometry(0, top, 375, 667 - top);
    tbl_list->setRowHeight(kRowHeight);
    tbl_list->registerNib(QStringLiteral("SearchCell"), [] { return new SearchCell; });
    tbl_list->setDataSource(this);
    tbl_list->setDelegate(this);

    // Loading, in the order the screen has always done it.
    array_list.clear();
    tbl_list->reloadData();
    btn_clear->hide();
    txt_search->setText(QString());
    StoreManager *store = StoreManager::shared();
    // A cached list is reused; otherwise the list is fetched and the table stays empty until the
    // fetch's callback reloads it.
    if (!store->country_list.isEmpty()) {
        array_list = store->country_list;
        tbl_list->reloadData();
    } else {
        CountryList_HTTPConnaction();
    }
    assignShdowOpacity(1.0, QSizeF(0.0, 1.0), QColor(Qt::lightGray), 2.0, 0.0, QColor(Qt::transparent), 0.0,
                       view_header);
}

void SearchVC::BackClick()
{
    if (navigationController())
        navigationController()->popViewControllerAnimated(true);
}

void SearchVC::SearchText()
{
    // Each run filters the full store list, not the previous result. For example, typing "in"
    // after "i" searches every country again.
    array_list.clear();
    const QString text = txt_search->text();
    const QList<std::shared_ptr<CountryModel>> &all = StoreManager::shared()->country_list;
    // Empty text shows the whole list and hides the clear button.
    if (!text.isEmpty()) {
        btn_clear->show();
        for (const auto &country : all)
            if (nicenameMatches(country->nicename, text))
                array_list.append(country);
    } else {
        btn_clear->hide();
        array_list = all;
    }
    tbl_list->reloadData();
}

void SearchVC::ClearText()
{
    {
        // Scoped so that only this setText is silent; the list is restored by hand below instead
        // of through SearchText.
        const QSignalBlocker blocker(txt_search);
        txt_search->setText(QString());
    }
    txt_search->clearFocus();
    btn_clear->hide();
    array_list = StoreManager::shared()->country_list;
    tbl_list->reloadData();
}

void SearchVC::updateClearButton()
{
    btn_clear->setVisible(!txt_search->text().isEmpty());
}

int SearchVC::numberOfRowsInSection(platform::TableView *, int)
{
    return int(array_list.size());
}

platform::TableViewCell *SearchVC::cellForRowAtIndexPath(platform::TableView *tableView,
                                                         const platform::IndexPath &indexPath)
{
    // dequeue may return null. The static_cast relies on every "SearchCell" cell being a
    // SearchCell, which the registered factory provides.
    auto *cell = static_cast<SearchCell *>(tableView->dequeueReusableCellWithIdentifier(QStringLiteral("SearchCell")));
    if (!cell)
        cell = new SearchCell;
    // An out-of-range row gets a blank cell rather than an invalid read.
    if (array_list.isEmpty() || indexPath.row < 0 || indexPath.row >= array_list.size())
        return cell;
    const std::shared_ptr<CountryModel> &country = array_list.at(indexPath.row);
    // phonecode "91" with name "India" reads "+91 - India".
    cell->lbl_title->setText(QStringLiteral("+%1 - %2").arg(country->phonecode, country->name));
    cell->img_icon->setImage(flagFor(country->iso));
    return cell;
}

double SearchVC::heightForRowAtIndexPath(platform::TableView *, const platform::IndexPath &)
{
    return kRowHeight;
}

void SearchVC::didSelectRowAtIndexPath(platform::TableView *, const platform::IndexPath &indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= array_list.size())
        return;
    // Held by value, so the country stays alive through the store write, the delegate call and the
    // pop.
    const std::shared_ptr<CountryModel> country = array_list.at(indexPath.row);
    StoreManager::shared()->country_model = country;
    if (SearchViewDelegates *target = delegates())
        target->SearchSelected_CountryIndexPath(country);
    BackClick();
}

void SearchVC::CountryList_HTTPConnaction()
{
    // After AccountForm fills the store, the rows are replaced with its country_list and the table
    // reloads.
    AccountForm::CountryList_HTTPConnaction(view(), [this] {
        array_list = StoreManager::shared()->country_list;
        tbl_list->reloadData();
    });
}

SearchViewDelegates *SearchVC::delegates() const
{
    // m_delegatesObject becomes null once the delegate's QObject is destroyed. A delegate that is
    // not a QObject makes the dynamic_cast return null, so it is never called.
    return m_delegatesObject ? m_delegates : nullptr;
}

void SearchVC::setDelegates(SearchViewDelegates *delegates)
{
    m_delegates = delegates;
    m_delegatesObject = dynamic_cast<QObject *>(delegates);
}
