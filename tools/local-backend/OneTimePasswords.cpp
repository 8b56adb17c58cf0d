#include "OneTimePasswords.h"
#include "PhoneDigits.h"

#include <QRandomGenerator>

#include <algorithm>

namespace {

QString newOtpId()
{
    QString id;
    for (int i = 0; i < 4; ++i)
        id += QStringLiteral("%1").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    return id;
}

// Takes the same time wherever the first difference is, so the time of an answer says nothing
// about how much of a guess was right.
bool sameCode(const QString &typed, const QString &sent)
{
    const QByteArray a = typed.toUtf8();
    const QByteArray b = sent.toUtf8();
    const qsizetype length = std::max(a.size(), b.size());
    unsigned difference = a.size() == b.size() ? 0u : 1u;
    for (qsizetype i = 0; i < length; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a.at(i)) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b.at(i)) : 0;
        difference |= unsigned(x ^ y);
    }
    return difference == 0 && !b.isEmpty();
}

} // namespace

QString OneTimePasswords::numberKey(const QString &dialCode, const QString &mobile)
{
    return digitsOf(dialCode) + QLatin1Char('-') + digitsOf(mobile);
}

int OneTimePasswords::secondsToWait(const QString &dialCode, const QString &mobile)
{
    const QString key = numberKey(dialCode, mobile);
    return std::max(m_codesSent.secondsToWait(key), m_wrongTries.secondsToWait(key));
}

void OneTimePasswords::clear()
{
    m_entries.clear();
    m_codesSent.clear();
    m_wrongTries.clear();
}

QList<OneTimePasswords::Entry>::iterator OneTimePasswords::pendingFor(const QString &dialCode, const QString &mobile)
{
    const QString code = digitsOf(dialCode);
    const QString number = digitsOf(mobile);
    return std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry &entry) {
        return entry.otpId.isEmpty() && entry.who.dialCode == code && entry.who.mobile == number;
    });
}

bool OneTimePasswords::send(Purpose purpose, const QString &dialCode, const QString &mobile, const QString &customerId)
{
    if (secondsToWait(dialCode, mobile) > 0)
        return false;
    m_codesSent.record(numberKey(dialCode, mobile));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    m_entries.removeIf([&now](const Entry &entry) { return entry.expires <= now; });
    auto earlier = pendingFor(dialCode, mobile);
    if (earlier != m_entries.end())
        m_entries.erase(earlier);
    Entry entry;
    entry.who = Verified{purpose, digitsOf(dialCode), digitsOf(mobile), customerId};
    entry.code = m_sms.sendOneTimePassword(dialCode, mobile);
    entry.expires = now.addSecs(m_lifetimeSeconds);
    m_entries.append(entry);
    return true;
}

OneTimePasswords::Check OneTimePasswords::verify(const QString &dialCode, const QString &mobile, const QString &code,
                                                 QString *otpId)
{
    const QString key = numberKey(dialCode, mobile);
    if (m_wrongTries.secondsToWait(key) > 0)
        return Check::Throttled;
    auto entry = pendingFor(dialCode, mobile);
    if (entry == m_entries.end() || digitsOf(mobile).isEmpty())
        return Check::NoneSent;
    if (entry->expires <= QDateTime::currentDateTimeUtc()) {
        m_entries.erase(entry);
        return Check::Expired;
    }
    if (!sameCode(code, entry->code)) {
        m_wrongTries.record(key);
        if (m_wrongTries.secondsToWait(key) > 0) {
            m_entries.erase(entry);
            return Check::Throttled;
        }
        if (--entry->triesLeft > 0)
            return Check::Wrong;
        m_entries.erase(entry);
        return Check::TooManyTries;
    }
    entry->otpId = newOtpId();
    entry->expires = QDateTime::currentDateTimeUtc().addSecs(m_lifetimeSeconds);
    *otpId = entry->otpId;
    return Check::Verified;
}

std::optional<OneTimePasswords::Verified> OneTimePasswords::spend(const QString &otpId, Purpose purpose,
                                                                  const std::optional<Number> &number,
                                                                  const std::optional<QString> &customerId)
{
    if (otpId.isEmpty())
        return std::nullopt;
    auto entry = std::find_if(m_entries.begin(), m_entries.end(),
                              [&otpId](const Entry &candidate) { return candidate.otpId == otpId; });
    if (entry == m_entries.end() || entry->who.purpose != purpose
        || entry->expires <= QDateTime::currentDateTimeUtc())
        return std::nullopt;
    if (number && (entry->who.dialCode != digitsOf(number->first) || entry->who.mobile != digitsOf(number->second)))
        return std::nullopt;
    if (customerId && (customerId->isEmpty() || entry->who.customerId != *customerId))
        return std::nullopt;
    const Verified verified = entry->who;
    m_entries.erase(entry);
    return verified;
}
