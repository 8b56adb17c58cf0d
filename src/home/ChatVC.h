#pragma once
// The chat screen without messaging: a text area with a placeholder and a send button that
// sends nothing.
#include "platform/ui/ViewController.h"

class QPlainTextEdit;
class QPushButton;

class ChatVC : public platform::ViewController
{
    Q_OBJECT
public:
    static inline const QString kPlaceholder = QStringLiteral("Enter your text here");

    QWidget *view_header = nullptr;
    QWidget *view_sub_header = nullptr;
    QWidget *chat_view = nullptr;
    QPlainTextEdit *txt_chat_data = nullptr;

    void BackClick(QObject *sender);
    void ChatSubmitClick(QObject *sender);
    void textViewDidBeginEditing(QPlainTextEdit *textView);
    void textViewDidEndEditing(QPlainTextEdit *textView);

protected:
    void loadView() override;
    void viewDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void InitialSetUp();
    void layoutScreen();

    QPushButton *m_send = nullptr;
};
