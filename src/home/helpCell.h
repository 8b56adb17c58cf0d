#pragma once
// A row of the FAQ: the question, a separator line, and the answer under it when the row is open.
#include "platform/ui/TableViewCell.h"

class QLabel;
class QTextEdit;

class helpCell : public platform::TableViewCell
{
    Q_OBJECT
public:
    static constexpr double kClosedHeight = 60.0;

    explicit helpCell(const QString &reuseIdentifier = QStringLiteral("helpCell"), QWidget *parent = nullptr);

    // The height the answer's text needs at the answer's width in a row of the given width.
    static double answerContentHeight(const QString &answer, int rowWidth);

    // Outlets.
    QLabel *lbl_title;
    QLabel *lbl_line;
    QTextEdit *txt_answer;

protected:
    void resizeEvent(QResizeEvent *event) override;
};
