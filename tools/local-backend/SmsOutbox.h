#pragma once
// Stands in for the SMS gateway: a message the backend would send to a phone is printed as one
// line on the backend's terminal and kept here, so a person running it locally reads the code
// there and tests read it from the backend's state. Only the newest messages are kept: a backend
// left running is not to hold every message a flood of requests had it send.
#include <QList>
#include <QString>

class SmsOutbox
{
public:
    struct Message
    {
        QString dialCode; // digits only
        QString mobile;   // digits only
        QString text;
        QString oneTimePassword; // empty for other messages
    };

    static constexpr qsizetype kKeptMessages = 1000;

    // Makes a four-digit one-time password, "sends" it to the number and gives it back.
    QString sendOneTimePassword(const QString &dialCode, const QString &mobile);

    // The newest messages sent, oldest first.
    QList<Message> sent() const { return m_sent; }
    // The last one-time password sent to the number; empty when none.
    QString lastOneTimePassword(const QString &dialCode, const QString &mobile) const;

private:
    void send(Message message);

    QList<Message> m_sent;
};
