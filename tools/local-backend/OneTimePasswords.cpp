/*
 * Holds the SMS codes sent to phone numbers and the counts that limit sending and guessing. Each
 * entry sits in one list, and it is reached through m_pending by its number while unverified, or
 * through m_verified by its otp_id once verified; erase picks the map by whether otpId is set.
 * send checks the waits, records the send, replaces the number's earlier pending code, trims, and
 * appends a new code; verify turns a right code into an otp_id with a fresh lifetime; spend takes
 * that otp_id once. Counts are kept per number and per account, and the longer of the two waits
 * rules.
 */
#include "OneTimePasswords.h"
#include "PhoneDigits.h"

#include <QRandomGenerator>

#include <algorithm>

namespace {

QString newOtpId()
{
    // Four 32-bit values as 8 hex digits each: a 32-character id.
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
    // A length mismatch sets the difference without stopping early; the loop still runs over the
    // longer length.
    unsigned difference = a.size() == b.size() ? 0u : 1u;
    for (qsizetype i = 0; i < length; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a.at(i)) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b.at(i)) : 0;
        difference |= unsigned(x ^ y);
    }
    // An empty sent code never matches, not even an empty guess.
    return difference == 0 && !b.isEmpty();
}

} // namespace

QString OneTimePasswords::numberKey(const QString &dialCode, const QString &mobile)
{
    // The separator keeps "1"+"23" and "12"+"3" apart.
    return digitsOf(dialCode) + QLatin1Char('-') + digitsOf(mobile);
}

int OneTimePasswords::longestWait(Count count, const QString &numberKey, const QString &customerId)
{
    // count picks which limiter of Counts to ask, the sends or the wrong tries.
    const int numberWait = (m_byNumber.*count).secondsToWait(numberKey);
    // With no customer, only the number's wait counts.
    return customerId.isEmpty() ? numberWait : std::max(numberWait, (m_byAccount.*count).secondsToWait(customerId));
}

void OneTimePasswords::record(Count count, const QString &numberKey, const QString &customerId)
{
    (m_byNumber.*count).record(numberKey);
    if (!customerId.isEmpty())
        (m_byAccount.*count).record(customerId);
}

int OneTimePasswords::secondsToWait(const QString &dialCode, const QString &mobile, const QString &customerId)
{
    const QString key = numberKey(dialCode, mobile);
    return std::max(longestWait(&Counts::codesSent, key, customerId), longestWait(&Counts::wrongTries, key, customerId));
}

void OneTimePasswords::setLimits(int codesPerWindow, int wrongTriesPerWindow, int windowSeconds)
{
    for (Counts *counts : {&m_byNumber, &m_byAccount}) {
        counts->codesSent.setLimit(codesPerWindow, windowSeconds);
        counts->wrongTries.setLimit(wrongTriesPerWindow, windowSeconds);
    }
}

void OneTimePasswords::clear()
{
    m_entries.clear();
    m_pending.clear();
    m_verified.clear();
    for (Counts *counts : {&m_byNumber, &m_byAccount}) {
        counts->codesSent.clear();
        counts->wrongTries.clear();
    }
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
    // room is how many entries are about to be added: with m_maxHeld 100 and room 1, at most 99
    // remain, so there are 100 after the push.
    const qsizetype kept = std::max<qsizetype>(0, m_maxHeld - room);
    // Expired entries at the front go; after them, removal stops once the list is within the cap,
    // so an expired entry further back stays until it reaches the front.
    while (!m_entries.empty() && (m_entries.front().expires <= now || qsizetype(m_entries.size()) > kept))
        erase(m_entries.begin());
}

bool OneTimePasswords::send(Purpose purpose, const QString &dialCode, const QString &mobile, const QString &customerId)
{
    // Both counts are checked, so a number locked by wrong guesses cannot get a new code until the
    // wait ends.
    if (secondsToWait(dialCode, mobile, customerId) > 0)
        return false;
    const QString key = numberKey(dialCode, mobile);
    record(&Counts::codesSent, key, customerId);
    // One pending code per number: the earlier one stops working once a new one is sent.
    if (const auto earlier = m_pending.constFind(key); earlier != m_pending.cend())
        erase(*earlier);
    trim(1);
    Entry entry;
    // The number is stored as digits, which spend compares against.
    entry.who = Verified{purpose, digitsOf(dialCode), digitsOf(mobile), customerId};
    // A code for an account is bounded by the account's own count above.
    entry.code = m_sms.sendOneTimePassword(dialCode, mobile,
                                           customerId.isEmpty() ? SmsOutbox::Recipient::NoAccount
                                                                : SmsOutbox::Recipient::Account);
    entry.expires = QDateTime::currentDateTimeUtc().addSecs(m_lifetimeSeconds);
    m_entries.push_back(std::move(entry));
    // The map holds an iterator into the list, which erase and verify use to reach the entry
    // directly.
    m_pending.insert(key, std::prev(m_entries.end()));
    return true;
}

OneTimePasswords::Verification OneTimePasswords::verify(const QString &dialCode, const QString &mobile,
                                                        const QString &code)
{
    const QString key = numberKey(dialCode, mobile);
    const auto found = m_pending.constFind(key);
    // Without a pending code there is no account to go by: the number's own count decides.
    const QString customerId = found == m_pending.cend() ? QString() : (*found)->who.customerId;
    const auto throttled = [&] {
        return Verification{Check::Throttled, QString(), secondsToWait(dialCode, mobile, customerId)};
    };
    // Checked before the code is looked at, so while throttled a guess is neither compared nor
    // counted.
    if (longestWait(&Counts::wrongTries, key, customerId) > 0)
        return throttled();
    // With no digits in the mobile number nothing was sent to it, whatever the key found.
    if (found == m_pending.cend() || digitsOf(mobile).isEmpty())
        return Verification{Check::NoneSent, QString(), 0};
    const Entries::iterator entry = *found;
    // An expired code is removed when it is noticed, so a retry then answers NoneSent.
    if (entry->expires <= QDateTime::currentDateTimeUtc()) {
        erase(entry);
        return Verification{Check::Expired, QString(), 0};
    }
    if (!sameCode(code, entry->code)) {
        record(&Counts::wrongTries, key, customerId);
        // The wrong try that fills a count also erases the code, so after the wait a new code must
        // be sent.
        if (longestWait(&Counts::wrongTries, key, customerId) > 0) {
            erase(entry);
            return throttled();
        }
        // Each code has its own tries; reaching zero erases it.
        if (--entry->triesLeft > 0)
            return Verification{Check::Wrong, QString(), 0};
        erase(entry);
        return Verification{Check::TooManyTries, QString(), 0};
    }
    // Leaving m_pending means a later send for this number no longer erases this verified entry.
    m_pending.remove(key);
    entry->otpId = newOtpId();
    entry->expires = QDateTime::currentDateTimeUtc().addSecs(m_lifetimeSeconds);
    // Moved to the end with the newest expiry, so the list keeps its earliest expiry at the front
    // for trim.
    m_entries.splice(m_entries.end(), m_entries, entry);
    m_verified.insert(entry->otpId, entry);
    return Verification{Check::Verified, entry->otpId, 0};
}

std::optional<OneTimePasswords::Verified> OneTimePasswords::spend(const QString &otpId, Purpose purpose,
                                                                  const std::optional<Number> &number,
                                                                  const std::optional<QString> &customerId)
{
    // An empty id never matches.
    const auto found = otpId.isEmpty() ? m_verified.cend() : m_verified.constFind(otpId);
    if (found == m_verified.cend())
        return std::nullopt;
    const Entries::iterator entry = *found;
    if (entry->who.purpose != purpose || entry->expires <= QDateTime::currentDateTimeUtc())
        return std::nullopt;
    // The number and customer are checked only when given; a given but empty customer id refuses.
    if (number && (entry->who.dialCode != digitsOf(number->first) || entry->who.mobile != digitsOf(number->second)))
        return std::nullopt;
    if (customerId && (customerId->isEmpty() || entry->who.customerId != *customerId))
        return std::nullopt;
    const Verified verified = entry->who;
    // Erased on success, so each otp_id can be spent once.
    erase(entry);
    return verified;
}
