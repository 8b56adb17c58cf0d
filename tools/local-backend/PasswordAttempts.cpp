#include "PasswordAttempts.h"
#include "BackendState.h"
#include "PasswordHash.h"
#include "PhoneDigits.h"

#include <QRandomGenerator>

#include <algorithm>

PasswordAttempts::PasswordAttempts(int standInIterations)
{
    QByteArray secret(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(secret.data()), 8);
    m_standInHash = PasswordHash::make(QString::fromLatin1(secret.toHex()), standInIterations);
}

QString PasswordAttempts::typedName(const QString &dialCode, const QString &userName)
{
    // The prefixes keep a number and an address that read alike apart.
    if (!dialCode.isEmpty())
        return QStringLiteral("tel:") + digitsOf(dialCode) + QLatin1Char('-') + digitsOf(userName);
    return QStringLiteral("mail:") + userName.toCaseFolded();
}

PasswordAttempts::Verdict PasswordAttempts::check(const Account *account, const QString &password,
                                                  const QString &typedName)
{
    const QString accountKey = account ? account->customerId() : QString();
    int wait = 0;
    // The longer of the two waits decides. An empty typed name, as from a password change, leaves
    // only the account's wait.
    if (!typedName.isEmpty())
        wait = m_byName.secondsToWait(typedName);
    if (account)
        wait = std::max(wait, m_byAccount.secondsToWait(accountKey));
    if (wait > 0)
        return Verdict{false, wait};

    const bool hasPassword = account && !account->passwordHash.isEmpty();
    const bool matches = PasswordHash::verify(password, hasPassword ? account->passwordHash : m_standInHash);
    const bool right = hasPassword && matches;
    // A right password clears the key's failures and a wrong one adds one. So at the default
    // bound, five wrong tries within 15 minutes make the next check wait.
    const auto count = [right](AttemptWindow &window, const QString &key) {
        if (right)
            window.forget(key);
        else
            window.record(key);
    };
    if (!typedName.isEmpty())
        count(m_byName, typedName);
    if (account)
        count(m_byAccount, accountKey);
    return Verdict{right, 0};
}

void PasswordAttempts::setLimit(int failuresPerWindow, int windowSeconds)
{
    m_byName.setLimit(failuresPerWindow, windowSeconds);
    m_byAccount.setLimit(failuresPerWindow, windowSeconds);
}

void PasswordAttempts::clear()
{
    m_byName.clear();
    m_byAccount.clear();
}
