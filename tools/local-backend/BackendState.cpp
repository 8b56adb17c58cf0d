#include "BackendState.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>

namespace {

QString digitsOf(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit())
            digits.append(c);
    }
    return digits;
}

QString sha256Hex(const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace

QString Account::customerId() const
{
    return BackendState::idText(record.value(QStringLiteral("customer_id")));
}

QString BackendState::idText(const QJsonValue &value)
{
    if (value.isDouble())
        return QString::number(qint64(value.toDouble()));
    return value.toString();
}

bool BackendState::loadFixture(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read fixture %1: %2").arg(path, file.errorString());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!document.isObject()) {
        *error = QStringLiteral("fixture %1 is not a JSON object: %2")
                     .arg(path, parseError.errorString());
        return false;
    }
    const QJsonObject root = document.object();

    QList<Account> accounts;
    for (const QJsonValue &value : root.value(QStringLiteral("accounts")).toArray()) {
        QJsonObject record = value.toObject();
        Account account;
        account.passwordHash = record.take(QStringLiteral("password_hash")).toString();
        account.facebookId = idText(record.take(QStringLiteral("facebook_id")));
        if (!record.contains(QStringLiteral("is_password_set")))
            record.insert(QStringLiteral("is_password_set"), account.passwordHash.isEmpty() ? 0 : 1);
        account.record = record;
        if (account.customerId().isEmpty()) {
            *error = QStringLiteral("fixture %1: an account has no customer_id").arg(path);
            return false;
        }
        accounts.append(account);
    }

    QHash<QString, QString> facebookTokens;
    for (const QJsonValue &value : root.value(QStringLiteral("facebook_tokens")).toArray()) {
        const QJsonObject entry = value.toObject();
        facebookTokens.insert(entry.value(QStringLiteral("access_token_sha256")).toString().toLower(),
                              idText(entry.value(QStringLiteral("login_id"))));
    }

    m_accounts = accounts;
    m_countries = root.value(QStringLiteral("countries")).toArray();
    m_facebookTokenHashes = facebookTokens;
    m_tokens.clear();
    return true;
}

Account *BackendState::accountById(const QString &customerId)
{
    if (customerId.isEmpty())
        return nullptr;
    for (Account &account : m_accounts) {
        if (account.customerId() == customerId)
            return &account;
    }
    return nullptr;
}

Account *BackendState::accountByEmail(const QString &email)
{
    if (email.isEmpty())
        return nullptr;
    for (Account &account : m_accounts) {
        if (account.record.value(QStringLiteral("email")).toString().compare(email, Qt::CaseInsensitive) == 0)
            return &account;
    }
    return nullptr;
}

Account *BackendState::accountByMobile(const QString &dialCode, const QString &mobile)
{
    const QString wantedCode = digitsOf(dialCode);
    const QString wantedNumber = digitsOf(mobile);
    if (wantedCode.isEmpty() || wantedNumber.isEmpty())
        return nullptr;
    for (Account &account : m_accounts) {
        if (digitsOf(idText(account.record.value(QStringLiteral("dial_code")))) == wantedCode
            && digitsOf(idText(account.record.value(QStringLiteral("mobile")))) == wantedNumber)
            return &account;
    }
    return nullptr;
}

Account *BackendState::accountByFacebookId(const QString &facebookId)
{
    if (facebookId.isEmpty())
        return nullptr;
    for (Account &account : m_accounts) {
        if (account.facebookId == facebookId)
            return &account;
    }
    return nullptr;
}

Account &BackendState::addAccount(const QJsonObject &record)
{
    qint64 next = 1;
    for (const Account &account : m_accounts)
        next = qMax(next, account.customerId().toLongLong() + 1);
    Account account;
    account.record = record;
    account.record.insert(QStringLiteral("customer_id"), next);
    m_accounts.append(account);
    return m_accounts.last();
}

bool BackendState::facebookTokenMatches(const QString &accessToken, const QString &facebookId) const
{
    if (accessToken.isEmpty() || facebookId.isEmpty())
        return false;
    return m_facebookTokenHashes.value(sha256Hex(accessToken)) == facebookId;
}
