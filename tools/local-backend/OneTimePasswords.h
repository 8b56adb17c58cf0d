#pragma once
// The one-time passwords the backend sends by SMS, and the verifications they lead to. A code is
// bound to the dial code and number it went to and to what it was asked for; it holds for a few
// minutes and a few tries. A right code gives an otp_id, which one later request (registration,
// a new password, a phone change) spends for the same number and purpose. A number gets a few codes
// and a few wrong tries within a window, whatever codes the tries were for, so that asking for new
// codes does not give a guesser new tries; so does the account a code is for, where there is one,
// in a count that holds accounts only, which a flood of made-up numbers cannot push it out of. The
// codes and verifications held at once are bounded too: past the bound the oldest goes (its number
// asks again). Kept for one run only.
#include "AttemptWindow.h"
#include "SmsOutbox.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <list>
#include <optional>
#include <utility>

class OneTimePasswords
{
public:
    enum class Purpose { Register, ForgotPassword, ChangePhone };

    struct Verified
    {
        Purpose purpose = Purpose::Register;
        QString dialCode; // digits only
        QString mobile;   // digits only
        // The account the code is for: who asked, for a phone change; the number's holder, for a
        // forgotten password; none for a registration.
        QString customerId;
    };

    // Throttled: the number or its account has had its wrong tries for the window; not even the
    // right code counts.
    enum class Check { Verified, Wrong, Expired, TooManyTries, NoneSent, Throttled };
    struct Verification
    {
        Check check = Check::NoneSent;
        QString otpId;         // Verified: the new verification's id
        int secondsToWait = 0; // Throttled: until the number and its account may have a code again
    };

    static constexpr int kTries = 5; // per code
    // Per number, and per account, within the window.
    static constexpr int kCodesPerWindow = 5;
    static constexpr int kWrongTriesPerWindow = 10;
    static constexpr int kWindowSeconds = 3600;
    static constexpr int kLifetimeSeconds = 300; // of a code, then of its verification

    explicit OneTimePasswords(SmsOutbox &sms) : m_sms(sms) {}

    // Sends a new code to the number, for the account named (its customer id), if any; an earlier
    // code for the number stops counting. False, sending nothing, while the number or the account
    // waits (secondsToWait).
    bool send(Purpose purpose, const QString &dialCode, const QString &mobile, const QString &customerId = QString());
    // Seconds until the number, and the account when one is named, may have a new code; 0 when it may now.
    int secondsToWait(const QString &dialCode, const QString &mobile, const QString &customerId = QString());
    // Checks a code typed for the number, within its bounds and those of the account it was sent for.
    Verification verify(const QString &dialCode, const QString &mobile, const QString &code);
    // Spends a verification: only once, only within its lifetime, only for that purpose. When a
    // number is named (dial code, number), it must be the verified one; when a customer is named,
    // the code must have been asked for that customer. A verification that does not match stays.
    using Number = std::pair<QString, QString>;
    std::optional<Verified> spend(const QString &otpId, Purpose purpose,
                                  const std::optional<Number> &number = std::nullopt,
                                  const std::optional<QString> &customerId = std::nullopt);

    // How long a code, and then its verification, holds (tests shorten it).
    void setLifetimeSeconds(int seconds) { m_lifetimeSeconds = seconds; }
    // The bounds per number and per account (tests shorten the window).
    void setLimits(int codesPerWindow, int wrongTriesPerWindow, int windowSeconds);
    // How many numbers each count, and the codes and verifications held, take at most (tests shrink
    // it). The accounts' counts keep their own bound, far above the accounts there are.
    void setMaxNumbers(qsizetype maxNumbers)
    {
        m_byNumber.codesSent.setMaxKeys(maxNumbers);
        m_byNumber.wrongTries.setMaxKeys(maxNumbers);
        m_maxHeld = maxNumbers;
    }
    // Codes not yet verified and verifications not yet spent (some perhaps expired since).
    qsizetype heldCount() const { return qsizetype(m_entries.size()); }
    // Forgets every code, verification and count.
    void clear();

private:
    struct Entry
    {
        Verified who;
        QString code;
        QString otpId; // set once verified
        QDateTime expires;
        int triesLeft = kTries;
    };
    // By the time each was sent or verified, oldest first.
    using Entries = std::list<Entry>;
    struct Counts
    {
        AttemptWindow codesSent{kCodesPerWindow, kWindowSeconds};
        AttemptWindow wrongTries{kWrongTriesPerWindow, kWindowSeconds};
    };
    using Count = AttemptWindow Counts::*; // which of the two, looked up in the number's or the account's

    static QString numberKey(const QString &dialCode, const QString &mobile);
    // Drops the expired entries at the front, and the oldest while there are too many.
    void trim(qsizetype room);
    void erase(Entries::iterator entry);
    // The longest wait in the count, of the number and of the account (when one is named).
    int longestWait(Count count, const QString &numberKey, const QString &customerId);
    // Counts an attempt of the number, and of the account when one is named.
    void record(Count count, const QString &numberKey, const QString &customerId);

    SmsOutbox &m_sms;
    Entries m_entries;
    QHash<QString, Entries::iterator> m_pending;  // codes not yet verified, by number key
    QHash<QString, Entries::iterator> m_verified; // by otp_id
    qsizetype m_maxHeld = AttemptWindow::kDefaultMaxKeys;
    // Every number's, whether or not it is an account's: all there is for a number of no account.
    Counts m_byNumber;
    // Only accounts come here, never made-up numbers, so a flood of numbers cannot fill it.
    Counts m_byAccount;
    int m_lifetimeSeconds = kLifetimeSeconds;
};
