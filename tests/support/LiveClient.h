#pragma once
// A device on the live channel, speaking as the app does: it reads every message as it comes and
// keeps them until a test takes them by key.
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QNetworkRequest>
#include <QTest>
#include <QUrl>
#include <QWebSocket>

class LiveClient
{
public:
    static constexpr int kWaitMs = 10000;

    LiveClient(const QUrl &url, const QByteArray &token)
    {
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, [this](const QString &text) {
            m_received.append(QJsonDocument::fromJson(text.toUtf8()).object());
        });
        QNetworkRequest request(url);
        if (!token.isNull())
            request.setRawHeader("authentication", token);
        m_socket.open(request);
    }

    QWebSocket &socket() { return m_socket; }
    // Whether the upgrade was taken; false as soon as the connection ends without it.
    bool waitForOpen()
    {
        return QTest::qWaitFor([this] {
            return m_socket.state() == QAbstractSocket::ConnectedState
                || m_socket.state() == QAbstractSocket::UnconnectedState;
        }, kWaitMs) && m_socket.state() == QAbstractSocket::ConnectedState;
    }
    bool waitForClosed()
    {
        return QTest::qWaitFor([this] { return m_socket.state() == QAbstractSocket::UnconnectedState; }, kWaitMs);
    }

    void send(const QJsonObject &message)
    {
        m_socket.sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    }
    void sendText(const QString &text) { m_socket.sendTextMessage(text); }

    // Takes the first message received with the key, waiting for one; empty when none comes.
    QJsonObject take(const QString &key)
    {
        QJsonObject found;
        [[maybe_unused]] const bool arrived = QTest::qWaitFor([&] {
            for (qsizetype i = 0; i < m_received.size(); ++i) {
                if (m_received.at(i).value(QStringLiteral("key")).toString() == key) {
                    found = m_received.takeAt(i);
                    return true;
                }
            }
            return false;
        }, kWaitMs);
        return found;
    }
    bool hasReceived(const QString &key) const
    {
        for (const QJsonObject &message : m_received) {
            if (message.value(QStringLiteral("key")).toString() == key)
                return true;
        }
        return false;
    }

    // Signs on and waits for the answer: whatever the backend did with earlier messages, and
    // what simulated people do without delay, has happened by then.
    bool roundTrip(const QJsonValue &customerId)
    {
        send({{QStringLiteral("case_value"), QStringLiteral("1")}, {QStringLiteral("customer_id"), customerId}});
        return !take(QStringLiteral("socket_connected")).isEmpty();
    }

    // "near_by_customer" for a position report ("2" or "3").
    QJsonObject nearby(const QJsonValue &customerId, const QString &lat, const QString &lng,
                       const char *caseValue = "2")
    {
        send({{QStringLiteral("case_value"), QLatin1String(caseValue)},
              {QStringLiteral("customer_id"), customerId},
              {QStringLiteral("lat"), lat},
              {QStringLiteral("lng"), lng}});
        return take(QStringLiteral("near_by_customer")).value(QStringLiteral("response")).toObject();
    }

private:
    QWebSocket m_socket;
    QList<QJsonObject> m_received;
};
