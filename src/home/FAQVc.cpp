#include "home/FAQVc.h"

#include "core/net/RetryTags.h"
#include "home/helpCell.h"
#include "platform/ui/Toast.h"

#include <QJsonArray>
#include <QLabel>
#include <QTextEdit>

using namespace platform;

FAQVc::FAQVc() : InformationScreen(QStringLiteral("FAQ"), RetryTags::FAQ) {}

FAQVc::~FAQVc()
{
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
    seledcted_id = -1;
    array_list.clear();
    array_answers.clear();
    tbl_list->setDataSource(this);
    tbl_list->setDelegate(this);
    InformationScreen::viewDidLoad();
}

void FAQVc::FAQList_HTTPConnaction()
{
    fetchPage(QStringLiteral("getFaq"), QStringLiteral("FAQ Response String :%@"), [this](const QJsonValue &data) {
        // A "data" that is not a list holds no entries.
        array_list.clear();
        for (const QJsonValue &entry : data.toArray())
            array_list.append(entry.toObject());
        if (!array_list.isEmpty()) {
            tbl_list->setHidden(false);
            tbl_list->reloadData();
        } else {
            tbl_list->setHidden(true);
            Toast::show(view(), QStringLiteral("No data found"), 0.1);
        }
    });
}

QString FAQVc::answerOf(int row) const
{
    return array_list.at(row).value(QLatin1String("answer")).toString();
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
    if (array_answers.contains(QString::number(row))) {
        cell->txt_answer->setHidden(false);
        cell->txt_answer->setPlainText(answerOf(row));
        QRect frame = cell->txt_answer->geometry();
        frame.setHeight(int(helpCell::answerContentHeight(answerOf(row), tableView->viewport()->width())));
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
    return helpCell::answerContentHeight(answerOf(indexPath.row), tableView->viewport()->width())
           + helpCell::kClosedHeight;
}

void FAQVc::didSelectRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    seledcted_id = indexPath.row;
    const QString row = QString::number(indexPath.row);
    if (array_answers.contains(row))
        array_answers.removeAll(row);
    else
        array_answers.append(row);
    tbl_list->reloadData();
}
