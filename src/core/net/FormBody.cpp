#include "core/net/FormBody.h"

#include <QByteArray>
#include <QStringList>

QString FormBody::encode(const QString &value)
{
    // An empty exclude list and an empty include list leave exactly the unreserved characters.
    return QString::fromLatin1(value.toUtf8().toPercentEncoding(QByteArray(), QByteArray()));
}

QString FormBody::build(const QList<QPair<QString, QString>> &pairs)
{
    QStringList parts;
    parts.reserve(pairs.size());
    for (const auto &pair : pairs)
        parts.append(pair.first + QLatin1Char('=') + encode(pair.second));
    return parts.join(QLatin1Char('&'));
}
