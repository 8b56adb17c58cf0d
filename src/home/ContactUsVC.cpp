/*
 * Fills a contact screen from the backend's "getContactUs" page. loadView adds five word-wrapped
 * labels under the header that the InformationScreen base builds, and fetch, through
 * ContactUs_HTTPConnaction, hands the answer's "data" to showContact. showContact formats one line
 * per label and refuses the whole page when the lines together pass kMaximumPageCharacters.
 * Otherwise it sets the texts and lays the labels out again. labels() fixes the single order that
 * loadView's names, layoutContent's stacking and showContact's lines all share.
 */
#include "home/ContactUsVC.h"

#include "core/net/RetryTags.h"
#include "core/ui/ScreenChrome.h"
#include "platform/foundation/Foundation.h"
#include "platform/ui/LongText.h"

#include <QJsonObject>
#include <QLabel>

ContactUsVC::ContactUsVC() : InformationScreen(QStringLiteral("Contact Us"), RetryTags::ContactUS) {}

void ContactUsVC::loadView()
{
    InformationScreen::loadView();
    // The five labels are made in one loop through pointers to the members, so each gets the same
    // size 11 text, word wrapping and top-left alignment before it is named below.
    for (QLabel **label : {&lbl_suppert_email, &lbl_suppoert_contact, &lbl_business_email, &lbl_businesss_contact,
                           &lbl_businessaddress}) {
        *label = ScreenChrome::makeLabel(view(), QString(), 11);
        (*label)->setWordWrap(true);
        (*label)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    lbl_suppert_email->setObjectName(QStringLiteral("lbl_suppert_email"));
    lbl_suppoert_contact->setObjectName(QStringLiteral("lbl_suppoert_contact"));
    lbl_business_email->setObjectName(QStringLiteral("lbl_business_email"));
    lbl_businesss_contact->setObjectName(QStringLiteral("lbl_businesss_contact"));
    lbl_businessaddress->setObjectName(QStringLiteral("lbl_businessaddress"));
}

QList<QLabel *> ContactUsVC::labels() const
{
    return {lbl_suppert_email, lbl_suppoert_contact, lbl_business_email, lbl_businesss_contact, lbl_businessaddress};
}

// Stacks the labels from 16 pixels below the area's top, with 16 pixel margins at each side and 12
// pixels between labels. Each label is as tall as its wrapped text at that width, but never under
// 24. For example, in a 360 wide area each label is 328 wide, and a one-line label of 20 pixels is
// still given 24, so the next starts 36 lower.
void ContactUsVC::layoutContent(const QRect &area)
{
    int y = area.top() + 16;
    for (QLabel *label : labels()) {
        const int width = area.width() - 32;
        const int height = qMax(24, label->heightForWidth(width));
        label->setGeometry(area.left() + 16, y, width, height);
        y += height + 12;
    }
}

void ContactUsVC::ContactUs_HTTPConnaction()
{
    fetchPage(QStringLiteral("getContactUs"), QStringLiteral("ContactUs Response String :%@"),
              [this](const QJsonValue &data) { showContact(data); });
}

void ContactUsVC::showContact(const QJsonValue &data)
{
    // A "data" that is not an object has none of the keys.
    const QJsonObject contact = data.toObject();
    // Each pair is a line format and the backend key that fills it, listed in the order of
    // labels(), so line i lands in label i.
    const QList<QPair<QString, QString>> formats = {
        {QStringLiteral("Support Email : %1"), QStringLiteral("support_email_id")},
        {QStringLiteral("Support Contact : %1"), QStringLiteral("support_contact_no")},
        {QStringLiteral("Business Email : %1"), QStringLiteral("buisness_email_id")},
        {QStringLiteral("Business Contact : %1"), QStringLiteral("buisness_contact_no")},
        {QStringLiteral("Business Address : %1"), QStringLiteral("buisness_address")},
    };
    QStringList lines;
    qsizetype characters = 0;
    for (const auto &[format, key] : formats) {
        lines << format.arg(platform::describe(contact.value(key)));
        characters += lines.last().size();
    }
    // The limit counts the formatted lines with their captions, and a refused page leaves every
    // label as it was rather than showing some of the lines.
    if (characters > kMaximumPageCharacters) {
        refuseOversizedPage();
        return;
    }
    const QList<QLabel *> targets = labels();
    for (int i = 0; i < lines.size(); ++i)
        targets.at(i)->setText(platform::LongText::breakable(lines.at(i)));
    // The new texts change each label's wrapped height, so the labels are stacked again in the
    // space below the header.
    layoutContent(QRect(0, view_header->height(), view()->width(), view()->height() - view_header->height()));
}
