/*
 * Builds an FAQ row: a bold, wrapped plain-text question, a one-pixel grey separator, and a
 * read-only, frameless answer box with no scroll bars. The static answerContentHeight measures the
 * answer with the same font and inner width as that box, so a caller can size an open row as
 * kClosedHeight plus that height. resizeEvent places every piece horizontally and relative to the
 * fixed closed height, but leaves the answer box's height as it was last set.
 */
#include "home/helpCell.h"

#include <QLabel>
#include <QTextDocument>
#include <QTextEdit>

namespace {
// Horizontal inset on both sides, so the inner width is the row width minus 32.
constexpr int kMargin = 16;

// Shared by the answer box and by answerContentHeight, so the measured height matches the drawn
// text.
QFont answerFont()
{
    QFont font;
    font.setPixelSize(14);
    return font;
}
} // namespace

helpCell::helpCell(const QString &reuseIdentifier, QWidget *parent) : TableViewCell(reuseIdentifier, parent)
{
    lbl_title = new QLabel(this);
    lbl_title->setObjectName(QStringLiteral("lbl_title"));
    lbl_title->setTextFormat(Qt::PlainText);
    lbl_title->setWordWrap(true);
    QFont titleFont = lbl_title->font();
    titleFont.setPixelSize(15);
    titleFont.setBold(true);
    lbl_title->setFont(titleFont);
    lbl_line = new QLabel(this);
    lbl_line->setObjectName(QStringLiteral("lbl_line"));
    lbl_line->setStyleSheet(QStringLiteral("background: #dddddd;"));
    txt_answer = new QTextEdit(this);
    txt_answer->setObjectName(QStringLiteral("txt_answer"));
    txt_answer->setReadOnly(true);
    txt_answer->setAcceptRichText(false);
    txt_answer->setFrameShape(QFrame::NoFrame);
    txt_answer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txt_answer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txt_answer->setFont(answerFont());
    txt_answer->setStyleSheet(QStringLiteral("color: #555555; background: transparent;"));
}

double helpCell::answerContentHeight(const QString &answer, int rowWidth)
{
    QTextDocument document;
    document.setDefaultFont(answerFont());
    document.setPlainText(answer);
    // For example, a row 320 wide lays the answer out at 288 pixels, the same width the answer box
    // gets in resizeEvent.
    document.setTextWidth(rowWidth - 2 * kMargin);
    // Rounded up so that a fractional height never cuts off part of the last line.
    return std::ceil(document.size().height());
}

void helpCell::resizeEvent(QResizeEvent *event)
{
    TableViewCell::resizeEvent(event);
    const int inner = width() - 2 * kMargin;
    // With a closed height of 60, the title fills y 0 to 58 and the separator takes the single
    // pixel at y 59.
    lbl_title->setGeometry(kMargin, 0, inner, int(kClosedHeight) - 1);
    lbl_line->setGeometry(kMargin, int(kClosedHeight) - 1, inner, 1);
    // The answer keeps its x, y and width; its height is its content's.
    const QRect answer = txt_answer->geometry();
    txt_answer->setGeometry(kMargin, int(kClosedHeight), inner, answer.height());
}
