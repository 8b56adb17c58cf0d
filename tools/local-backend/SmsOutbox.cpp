#include "SmsOutbox.h"
#include "PhoneDigits.h"

#include <QRandomGenerator>

#include <cstdio>

QString SmsOutbox::sendOneTimePassword(const QString &dialCode, const QString &mobile)
{
    const QString code = QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(10000), 4, 10, QLatin1Char('0'));
    send(Message{digitsOf(dialCode), digitsOf(mobile),
                 QStringLiteral("Your Quorvantel one-time password is %1").arg(code), code});
    return code;
}

QString SmsOutbox::lastOneTimePassword(const QString &dialCode, const QString &mobile) const
{
    const QString wantedCode = digitsOf(dialCode);
    const QString wantedNumber = digitsOf(mobile);
    for (auto it = m_sent.crbegin(); it != m_sent.crend(); ++it) {
        if (it->dialCode == wantedCode && it->mobile == wantedNumber && !it->oneTimePassword.isEmpty())
            return it->oneTimePassword;
    }
    return QString();
}

void SmsOutbox::send(Message message)
{
    // Straight to the terminal, whatever the log settings: it is the user's only way to read it.
    std::fprintf(stderr, "SMS to +%s %s: %s\n", qPrintable(message.dialCode), qPrintable(message.mobile),
                 qPrintable(message.text));
    std::fflush(stderr);
    m_sent.append(std::move(message));
    if (m_sent.size() > kKeptMessages)
        m_sent.removeFirst();
}
