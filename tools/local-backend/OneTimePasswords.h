#pragma once
// The one-time passwords the backend sends by SMS, and the verifications they lead to. A code is
// bound to the dial code and number it went to and to what it was asked for; it holds for a few
// minutes and a few tries. A right code gives an otp_id, which one later request (registration,
// a new password, a phone change) spends for the same number and purpose. Kept for one run only.
#include "SmsOutbox.h"

#include <QDateTime>
#include <QList>
#include <QString>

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

    enum class Check { Verified, Wrong, Expired, TooManyTries, NoneSent };

    static constexpr int kTries = 5;

    explicit OneTimePasswords(SmsOutbox &sms) : m_sms(sms) {}

    // Sends a new code to the number; an earlier code for it stops counting.
    void send(Purpose purpose, const QString &dialCode, const QString &mobile, const QString &customerId = QString());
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

private:
    struct Entry
    {
        Verified who;
        QString code;
        QString otpId; // set once verified
        QDateTime expires;
        int triesLeft = kTries;
    };

    QList<Entry>::iterator pendingFor(const QString &dialCode, const QString &mobile);

    SmsOutbox &m_sms;
    QList<Entry> m_entries;
    int m_lifetimeSeconds = 300;
};
