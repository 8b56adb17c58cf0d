#pragma once
// Wrong passwords, at sign-in and when a signed-in user changes the password: counted per name as
// typed at sign-in (whether or not it names an account) and per account. Past the bound within the
// window, the name or the account is refused without its password being judged, the right one too,
// until the window passes. A name that names no account is counted, refused and checked against a
// stand-in hash just as one that does, so neither the answers nor their time tell which accounts
// exist. Kept for one run only.
#include "AttemptWindow.h"
#include "PasswordHash.h"

#include <QString>

struct Account;

class PasswordAttempts
{
public:
    static constexpr int kFailuresPerWindow = 5;
    static constexpr int kWindowSeconds = 15 * 60;

    // The count's key of a name typed at sign-in, normalised as the account look-up does: with a
    // dial code, the digits of the dial code and number; without, the e-mail address by letter case.
    static QString typedName(const QString &dialCode, const QString &userName);

    // The stand-in hash costs what an account's does at the iterations given (a benchmark that
    // floods the count with cheap account hashes gives a cheap one).
    explicit PasswordAttempts(int standInIterations = PasswordHash::kDefaultIterations);

    struct Verdict
    {
        bool right = false;
        int secondsToWait = 0; // above 0: refused, the password not judged
    };
    // Judges a password for the account (null, or without a password: never right, at the same
    // cost) within the bounds of the name typed, when there is one, and of the account.
    Verdict check(const Account *account, const QString &password, const QString &typedName = QString());

    // The bound of both counts (tests shorten the window).
    void setLimit(int failuresPerWindow, int windowSeconds);
    // How many names typed are counted at most (tests shrink it).
    void setMaxNames(qsizetype maxNames) { m_byName.setMaxKeys(maxNames); }
    // The iterations of the stand-in hash: what judging a password without an account's hash costs.
    int standInIterations() const { return PasswordHash::iterationsOf(m_standInHash); }
    void clear();

private:
    // Checked in place of an account's hash where there is none; no password is known to match.
    QString m_standInHash;
    AttemptWindow m_byName{kFailuresPerWindow, kWindowSeconds};
    // Only accounts come here, never made-up names, so a flood of names cannot fill it.
    AttemptWindow m_byAccount{kFailuresPerWindow, kWindowSeconds};
};
