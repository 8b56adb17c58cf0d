/*
 * Sends one-time passwords and other texts to the terminal instead of a phone. It keeps the latest
 * kKeptMessages so that lastOneTimePassword can find a code by the digits of the dial code and
 * number. Lines for non-account recipients are limited by a burst budget in takeLine. Messages
 * held back are counted and summed up in one later line by sayNotShown, which runs at the next
 * send, from a single-shot timer, or at destruction.
 */
#include "SmsOutbox.h"
#include "PhoneDigits.h"

#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>

namespace {

// Straight to the terminal, whatever the log settings: it is the user's only way to read a code.
void printToTerminal(const QByteArray &line)
{
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
}

} // namespace

SmsOutbox::SmsOutbox()
    : m_printer(printToTerminal),
      m_burstWholeAt(std::numeric_limits<qint64>::min())
{
    m_notShownTimer.setSingleShot(true);
    QObject::connect(&m_notShownTimer, &QTimer::timeout, &m_notShownTimer, [this] { sayNotShown(m_clock()); });
}

SmsOutbox::~SmsOutbox()
{
    // Passing the due time itself makes a pending count print now instead of arming the timer.
    sayNotShown(m_notShownSayAt);
}

void SmsOutbox::setShownRate(int lines, qint64 windowMs)
{
    m_shownLines = lines;
    m_shownWindowMs = windowMs;
}

QString SmsOutbox::sendOneTimePassword(const QString &dialCode, const QString &mobile, Recipient recipient)
{
    // bounded(10000) gives 0 to 9999, padded to four digits, e.g. 42 becomes "0042".
    const QString code = QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(10000), 4, 10, QLatin1Char('0'));
    send(Message{digitsOf(dialCode), digitsOf(mobile),
                 QStringLiteral("Your Quorvantel one-time password is %1").arg(code), code},
         recipient);
    return code;
}

QString SmsOutbox::lastOneTimePassword(const QString &dialCode, const QString &mobile) const
{
    const QString wantedCode = digitsOf(dialCode);
    const QString wantedNumber = digitsOf(mobile);
    // Searches newest first and skips messages that carry no password.
    for (auto it = m_sent.crbegin(); it != m_sent.crend(); ++it) {
        if (it->dialCode == wantedCode && it->mobile == wantedNumber && !it->oneTimePassword.isEmpty())
            return it->oneTimePassword;
    }
    return QString();
}

void SmsOutbox::send(Message message, Recipient recipient)
{
    const qint64 now = m_clock();
    // A summary that is already due is printed before this message's own line.
    sayNotShown(now); // before this line, when it is due
    // Account recipients always print; any other recipient needs a line from the budget.
    if (recipient == Recipient::Account || takeLine(now)) {
        m_printer(QStringLiteral("SMS to +%1 %2: %3")
                      .arg(message.dialCode, message.mobile, message.text)
                      .toLocal8Bit());
    } else if (m_notShown++ == 0) {
        m_notShownSayAt = now + m_shownWindowMs;
        sayNotShown(now);
    }
    m_sent.append(std::move(message));
    if (m_sent.size() > kKeptMessages)
        m_sent.removeFirst();
}

bool SmsOutbox::takeLine(qint64 now)
{
    // With 5 lines per 60000 ms, perLine is 12000. Five calls at time t push m_burstWholeAt to
    // t+60000, which refuses a sixth until t+12000. After that, one more line is allowed every 12
    // s.
    const qint64 perLine = m_shownWindowMs / m_shownLines;
    // The burst holds a line while it is whole again within the window less one line's share.
    if (m_burstWholeAt > now + m_shownWindowMs - perLine)
        return false;
    // Taking the max with now keeps idle time from saving up more than one full burst.
    m_burstWholeAt = std::max(m_burstWholeAt, now) + perLine;
    return true;
}

void SmsOutbox::sayNotShown(qint64 now)
{
    if (m_notShown == 0)
        return;
    // If the summary is not yet due, the timer is armed once for the time left, and a timer
    // already running keeps its time.
    if (now < m_notShownSayAt) {
        if (!m_notShownTimer.isActive())
            m_notShownTimer.start(std::chrono::milliseconds(m_notShownSayAt - now));
        return;
    }
    m_notShownTimer.stop();
    m_printer(QStringLiteral("SMS: %1 more %2 not shown (more than %3 a minute)")
                  .arg(m_notShown)
                  .arg(m_notShown == 1 ? QStringLiteral("message") : QStringLiteral("messages"))
                  .arg(m_shownLines)
                  .toLocal8Bit());
    // Resetting the count lets the next hidden message open a new window.
    m_notShown = 0;
}
