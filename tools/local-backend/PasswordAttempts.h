#pragma once
// Wrong passwords, at sign-in and when a signed-in user changes the password: counted per name as
// typed at sign-in (whether or not it names an account) and per account. Past the bound within the
// window, the name or the account is refused without its password being judged, the right one too,
// until the window passes. A name that names no account is counted and refused just as one that
// does, so the answers do not tell which accounts exist. Kept for one run only.
#include "AttemptWindow.h"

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

    struct Verdict
    {
        bool right = false;
        int secondsToWait = 0; // above 0: refused, the password not judged
    };
    // Judges a password for the account (null, or without a password: never right) within the
    // bounds of the name typed, when there is one, and of the account.
    Verdict check(const Account *account, const QString &password, const QString &typedName = QString());

    // The bound of both counts (tests shorten the window).
    void setLimit(int failuresPerWindow, int windowSeconds);
    void clear();

private:
    AttemptWindow m_byName{kFailuresPerWindow, kWindowSeconds};
    // Only accounts come here, never made-up names, so a flood of names cannot fill it.
    AttemptWindow m_byAccount{kFailuresPerWindow, kWindowSeconds};
};
