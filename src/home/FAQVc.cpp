/*
 * Shows the backend's "getFaq" list as a table of questions whose answers open under them. fetch,
 * through FAQList_HTTPConnaction, passes the answer's "data" to showEntries, which refuses an
 * oversized page or refills array_list and reloads. The table then asks this object, as its data
 * source and delegate, for row counts, heights and cells. Open rows are kept as decimal row-number
 * strings in array_answers and toggled on selection. Answer heights are cached per row for one
 * table width at a time.
 */
#include "home/FAQVc.h"

#include "core/net/RetryTags.h"
#include "home/helpCell.h"
#include "platform/ui/LongText.h"
#include "platform/ui/Toast.h"

#include <QJsonArray>
#include <QLabel>
#include <QTextEdit>

using namespace platform;

FAQVc::FAQVc() : InformationScreen(QStringLiteral("FAQ"), RetryTags::FAQ) {}

FAQVc::~FAQVc()
{
    // Only a loaded view has a table, and unhooking it keeps the table from calling back into an
    // object that is being destroyed.
    if (isViewLoaded() && tbl_list) {
        tbl_list->setDataSource(nullptr);
        tbl_list->setDelegate(nullptr);
    }
}

void FAQVc::loadView()
{
    InformationScreen::loadView();
    tbl_list = new TableView(view());
    tbl_list->setObjectName(QStringLiteral("tbl_list"));
    tbl_list->setFrameShape(QFrame::NoFrame);
}

void FAQVc::layoutContent(const QRect &area)
{
    tbl_list->setGeometry(area);
}

void FAQVc::viewDidLoad()
{
    // The state is reset before the table is hooked up, so its first questions see an empty list,
    // and the base's viewDidLoad runs only once the table is wired.
    seledcted_id = -1;
    array_list.clear();
    array_answers.clear();
    tbl_list->setDataSource(this);
    tbl_list->setDelegate(this);
    InformationScreen::viewDidLoad();
}

void FAQVc::FAQList_HTTPConnaction()
{
    fetchPage(QStringLiteral("getFaq"), QStringLiteral("FAQ Response String :%@"),
              [this](const QJsonValue &data) { showEntries(data); });
}

void FAQVc::showEntries(const QJsonValue &data)
{
    // A "data" that is not a list holds no entries.
    const QJsonArray entries = data.toArray();
    array_list.clear();
    // The cached heights belong to the previous answers, so they go with the previous list.
    // array_answers is kept, so open row numbers stay open.
    m_answerHeights.clear();
    qsizetype characters = 0;
    for (const QJsonValue &entry : entries) {
        const QJsonObject object = entry.toObject();
        characters += object.value(QLatin1String("question")).toString().size()
                      + object.value(QLatin1String("answer")).toString().size();
    }
    if (entries.size() > kMaximumEntries || characters > kMaximumPageCharacters) {
        // array_list was already cleared above, so the hidden table reloads to no rows while the
        // page is refused.
        tbl_list->setHidden(true);
        tbl_list->reloadData();
        refuseOversizedPage();
        return;
    }
    for (const QJsonValue &entry : entries)
        array_list.append(entry.toObject());
    // An accepted but empty list hides the table and says so in a short toast instead.
    if (!array_list.isEmpty()) {
        tbl_list->setHidden(false);
        tbl_list->reloadData();
    } else {
        tbl_list->setHidden(true);
        Toast::show(view(), QStringLiteral("No data found"), 0.1);
    }
}

QString FAQVc::answerOf(int row) const
{
    return LongText::breakable(array_list.at(row).value(QLatin1String("answer")).toString());
}

double FAQVc::answerHeight(int row, int width)
{
    // When the width changes, every cached height is stale. For example, rows 2 and 5 opened at
    // width 320 are measured once each, and a new width of 480 empties the cache so each is
    // measured again the next time it is asked for.
    if (width != m_answerHeightsWidth) {
        m_answerHeights.clear();
        m_answerHeightsWidth = width;
    }
    auto found = m_answerHeights.constFind(row);
    if (found == m_answerHeights.constEnd())
        found = m_answerHeights.insert(row, helpCell::answerContentHeight(answerOf(row), width));
    return found.value();
}

int FAQVc::numberOfRowsInSection(TableView *, int)
{
    return int(array_list.size());
}

TableViewCell *FAQVc::cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    auto *cell = qobject_cast<helpCell *>(tableView->dequeueReusableCellWithIdentifier(QStringLiteral("helpCell")));
    if (!cell)
        cell = new helpCell(QStringLiteral("helpCell"));
    const int row = indexPath.row;
    // A reused cell may still show another row's answer. An open row therefore sets its own answer
    // text and height, and a closed row hides the answer view.
    if (array_answers.contains(QString::number(row))) {
        cell->txt_answer->setHidden(false);
        cell->txt_answer->setPlainText(answerOf(row));
        QRect frame = cell->txt_answer->geometry();
        frame.setHeight(int(answerHeight(row, tableView->viewport()->width())));
        cell->txt_answer->setGeometry(frame);
    } else {
        cell->txt_answer->setHidden(true);
    }
    cell->lbl_title->setText(array_list.at(row).value(QLatin1String("question")).toString());
    return cell;
}

double FAQVc::heightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    if (!array_answers.contains(QString::number(indexPath.row)))
        return helpCell::kClosedHeight;
    // An open row is its cached answer height plus the closed height. For example, an 80 pixel
    // answer gives 80 + helpCell::kClosedHeight.
    return answerHeight(indexPath.row, tableView->viewport()->width()) + helpCell::kClosedHeight;
}

void FAQVc::didSelectRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    seledcted_id = indexPath.row;
    const QString row = QString::number(indexPath.row);
    // Tapping toggles only the tapped row, so several answers can be open together, and the reload
    // redraws heights and cells for the new set.
    if (array_answers.contains(row))
        array_answers.removeAll(row);
    else
        array_answers.append(row);
    tbl_list->reloadData();
}
