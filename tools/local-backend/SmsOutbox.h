#pragma once
// Stands in for the SMS gateway: a message the backend would send to a phone is printed as one
// line on the backend's terminal and kept here, so a person running it locally reads the code
// there and tests read it from the backend's state. Only the newest messages are kept: a backend
// left running is not to hold every message a flood of requests had it send.
//
// The printing of codes for numbers of no account (registrations) is bounded in rate, as a flood of
// made-up numbers would otherwise fill the terminal's file: a burst of a few dozen lines shows at once
// and the burst refills over a minute; past it a message is only counted, and once a minute after the
// first one not shown a line says how many were not. A code for an account (its forgotten password,
// or a phone change it asked for signed in) is always printed: each account gets only a few an hour,
// and a trickle of made-up numbers must not hide the one code a person is waiting for.
#include "SteadyClock.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTimer>

#include <functional>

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
    static constexpr int kShownLines = 30;
    static constexpr qint64 kShownWindowMs = 60 * 1000;

    SmsOutbox();
    // Says how many were not shown, should the backend stop before the minute is over.
    ~SmsOutbox();
    SmsOutbox(const SmsOutbox &) = delete;
    SmsOutbox &operator=(const SmsOutbox &) = delete;

    // Whom a code is for, which decides whether its printing counts against the rate.
    enum class Recipient { NoAccount, Account };

    // Makes a four-digit one-time password, "sends" it to the number and gives it back.
    QString sendOneTimePassword(const QString &dialCode, const QString &mobile,
                                Recipient recipient = Recipient::NoAccount);

    // The newest messages sent, oldest first, shown or not.
    QList<Message> sent() const { return m_sent; }
    // The last one-time password sent to the number; empty when none.
    QString lastOneTimePassword(const QString &dialCode, const QString &mobile) const;

    // What the bound on printing reads as now (tests set their own).
    void setClock(steadyclock::Clock clock) { m_clock = std::move(clock); }
    // Where a printed line goes, without its newline: the terminal (standard error) unless a test
    // takes the lines.
    using Printer = std::function<void(const QByteArray &line)>;
    void setPrinter(Printer printer) { m_printer = std::move(printer); }
    // Tests shrink the window; the real one would take a minute to pass.
    void setShownRate(int lines, qint64 windowMs);

private:
    void send(Message message, Recipient recipient);
    // Takes one line of the burst; false when it is spent.
    bool takeLine(qint64 now);
    // The line on the messages not shown, once the minute since the first of them is over;
    // otherwise the timer is set for then.
    void sayNotShown(qint64 now);

    QList<Message> m_sent;
    steadyclock::Clock m_clock = steadyclock::milliseconds;
    Printer m_printer;
    int m_shownLines = kShownLines;
    qint64 m_shownWindowMs = kShownWindowMs;
    // When the burst is whole again: each line shown moves it on by the window's share of a line.
    qint64 m_burstWholeAt = 0;
    qint64 m_notShown = 0;
    qint64 m_notShownSayAt = 0;
    QTimer m_notShownTimer;
};
