#pragma once
// The one-time passwords the backend sends by SMS, and the verifications they lead to. A code is
// bound to the dial code and number it went to and to what it was asked for; it holds for a few
// minutes and a few tries. A right code gives an otp_id, which one later request (registration,
// a new password, a phone change) spends for the same number and purpose. A number gets a few codes
// and a few wrong tries within a window, whatever codes the tries were for, so that asking for new
// codes does not give a guesser new tries. The codes and verifications held at once are bounded too:
// past the bound the oldest goes (its number asks again). Kept for one run only.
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
        QString customerId; // who asked, for a phone change
    };

    // Throttled: the number has had its wrong tries for the window; not even the right code counts.
    enum class Check { Verified, Wrong, Expired, TooManyTries, NoneSent, Throttled };

    static constexpr int kTries = 5; // per code
    // Per number within the window.
    static constexpr int kCodesPerWindow = 5;
    static constexpr int kWrongTriesPerWindow = 10;
    static constexpr int kWindowSeconds = 3600;
    static constexpr int kLifetimeSeconds = 300; // of a code, then of its verification

    explicit OneTimePasswords(SmsOutbox &sms) : m_sms(sms) {}

    // Sends a new code to the number; an earlier code for it stops counting. False, sending
    // nothing, while the number waits (secondsToWait).
    bool send(Purpose purpose, const QString &dialCode, const QString &mobile, const QString &customerId = QString());
    // Seconds until the number may have a new code; 0 when it may now.
    int secondsToWait(const QString &dialCode, const QString &mobile);
    // Checks a code typed for the number; on success *otpId is the new verification's id.
    Check verify(const QString &dialCode, const QString &mobile, const QString &code, QString *otpId);
    // Spends a verification: only once, only within its lifetime, only for that purpose. When a
    // number is named (dial code, number), it must be the verified one; when a customer is named,
    // the code must have been asked for that customer. A verification that does not match stays.
    using Number = std::pair<QString, QString>;
    std::optional<Verified> spend(const QString &otpId, Purpose purpose,
                                  const std::optional<Number> &number = std::nullopt,
                                  const std::optional<QString> &customerId = std::nullopt);

    // How long a code, and then its verification, holds (tests shorten it).
    void setLifetimeSeconds(int seconds) { m_lifetimeSeconds = seconds; }
    // The bounds per number (tests shorten the window).
    void setLimits(int codesPerWindow, int wrongTriesPerWindow, int windowSeconds)
    {
        m_codesSent.setLimit(codesPerWindow, windowSeconds);
        m_wrongTries.setLimit(wrongTriesPerWindow, windowSeconds);
    }
    // How many numbers each count, and the codes and verifications held, take at most (tests shrink it).
    void setMaxNumbers(qsizetype maxNumbers)
    {
        m_codesSent.setMaxKeys(maxNumbers);
        m_wrongTries.setMaxKeys(maxNumbers);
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

    static QString numberKey(const QString &dialCode, const QString &mobile);
    // Drops the expired entries at the front, and the oldest while there are too many.
    void trim(qsizetype room);
    void erase(Entries::iterator entry);

    SmsOutbox &m_sms;
    Entries m_entries;
    QHash<QString, Entries::iterator> m_pending;  // codes not yet verified, by number key
    QHash<QString, Entries::iterator> m_verified; // by otp_id
    qsizetype m_maxHeld = AttemptWindow::kDefaultMaxKeys;
    AttemptWindow m_codesSent{kCodesPerWindow, kWindowSeconds};
    AttemptWindow m_wrongTries{kWrongTriesPerWindow, kWindowSeconds};
    int m_lifetimeSeconds = kLifetimeSeconds;
};
