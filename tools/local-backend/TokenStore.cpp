#include "TokenStore.h"

#include <QByteArray>
#include <QRandomGenerator>

QString TokenStore::newToken()
{
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    const QByteArray bytes(reinterpret_cast<const char *>(words), sizeof(words));
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

TokenStore::Pair TokenStore::issue(const QString &customerId)
{
    Pair pair{newToken(), newToken()};
    m_access.insert(pair.accessToken,
                    AccessEntry{customerId, QDeadlineTimer(qint64(m_accessLifetimeSeconds) * 1000)});
    m_refresh.insert(pair.refreshToken, RefreshEntry{customerId, false});
    return pair;
}

TokenStore::AccessCheck TokenStore::checkAccess(const QString &accessToken,
                                                QString *customerId) const
{
    const auto it = m_access.constFind(accessToken);
    if (accessToken.isEmpty() || it == m_access.constEnd())
        return AccessCheck::Unknown;
    if (it->expiry.hasExpired())
        return AccessCheck::Expired;
    if (customerId)
        *customerId = it->customerId;
    return AccessCheck::Valid;
}

void TokenStore::expireAccess(const QString &accessToken)
{
    const auto it = m_access.find(accessToken);
    if (it != m_access.end())
        it->expiry = QDeadlineTimer(0);
}

std::optional<TokenStore::Pair> TokenStore::rotate(const QString &refreshToken,
                                                   const QString &customerId)
{
    const auto it = m_refresh.find(refreshToken);
    if (refreshToken.isEmpty() || it == m_refresh.end() || it->used
        || it->customerId != customerId)
        return std::nullopt;
    it->used = true;
    return issue(customerId);
}

void TokenStore::revokeCustomer(const QString &customerId)
{
    m_access.removeIf([&](const auto &entry) { return entry.value().customerId == customerId; });
    m_refresh.removeIf([&](const auto &entry) { return entry.value().customerId == customerId; });
}

void TokenStore::clear()
{
    m_access.clear();
    m_refresh.clear();
}
