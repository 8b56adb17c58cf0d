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
    m_pending.clear();
    m_verified.clear();
    m_codesSent.clear();
    m_wrongTries.clear();
}

void OneTimePasswords::erase(Entries::iterator entry)
{
    if (entry->otpId.isEmpty())
        m_pending.remove(numberKey(entry->who.dialCode, entry->who.mobile));
    else
        m_verified.remove(entry->otpId);
    m_entries.erase(entry);
}

void OneTimePasswords::trim(qsizetype room)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const qsizetype kept = std::max<qsizetype>(0, m_maxHeld - room);
    while (!m_entries.empty() && (m_entries.front().expires <= now || qsizetype(m_entries.size()) > kept))
        erase(m_entries.begin());
}

bool OneTimePasswords::send(Purpose purpose, const QString &dialCode, const QString &mobile, const QString &customerId)
{
    if (secondsToWait(dialCode, mobile) > 0)
        return false;
    const QString key = numberKey(dialCode, mobile);
    m_codesSent.record(key);
    if (const auto earlier = m_pending.constFind(key); earlier != m_pending.cend())
        erase(*earlier);
    trim(1);
    Entry entry;
    entry.who = Verified{purpose, digitsOf(dialCode), digitsOf(mobile), customerId};
    entry.code = m_sms.sendOneTimePassword(dialCode, mobile);
    entry.expires = QDateTime::currentDateTimeUtc().addSecs(m_lifetimeSeconds);
    m_entries.push_back(std::move(entry));
    m_pending.insert(key, std::prev(m_entries.end()));
    return true;
}

OneTimePasswords::Check OneTimePasswords::verify(const QString &dialCode, const QString &mobile, const QString &code,
                                                 QString *otpId)
{
    const QString key = numberKey(dialCode, mobile);
    if (m_wrongTries.secondsToWait(key) > 0)
        return Check::Throttled;
    const auto found = m_pending.constFind(key);
    if (found == m_pending.cend() || digitsOf(mobile).isEmpty())
        return Check::NoneSent;
    const Entries::iterator entry = *found;
    if (entry->expires <= QDateTime::currentDateTimeUtc()) {
        erase(entry);
        return Check::Expired;
    }
    if (!sameCode(code, entry->code)) {
        m_wrongTries.record(key);
        if (m_wrongTries.secondsToWait(key) > 0) {
            erase(entry);
            return Check::Throttled;
        }
        if (--entry->triesLeft > 0)
            return Check::Wrong;
        erase(entry);
        return Check::TooManyTries;
    }
    m_pending.remove(key);
    entry->otpId = newOtpId();
    entry->expires = QDateTime::currentDateTimeUtc().addSecs(m_lifetimeSeconds);
    m_entries.splice(m_entries.end(), m_entries, entry);
    m_verified.insert(entry->otpId, entry);
    *otpId = entry->otpId;
    return Check::Verified;
}

std::optional<OneTimePasswords::Verified> OneTimePasswords::spend(const QString &otpId, Purpose purpose,
                                                                  const std::optional<Number> &number,
                                                                  const std::optional<QString> &customerId)
{
    const auto found = otpId.isEmpty() ? m_verified.cend() : m_verified.constFind(otpId);
    if (found == m_verified.cend())
        return std::nullopt;
    const Entries::iterator entry = *found;
    if (entry->who.purpose != purpose || entry->expires <= QDateTime::currentDateTimeUtc())
        return std::nullopt;
    if (number && (entry->who.dialCode != digitsOf(number->first) || entry->who.mobile != digitsOf(number->second)))
        return std::nullopt;
    if (customerId && (customerId->isEmpty() || entry->who.customerId != *customerId))
        return std::nullopt;
    const Verified verified = entry->who;
    erase(entry);
    return verified;
}
