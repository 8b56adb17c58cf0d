#pragma once
// The live channel: a WebSocket server on 127.0.0.1 speaking the app's JSON messages. A connection
// is tied to the customer of the access token in its upgrade's "authentication" header, and every
// message must name that customer.
#include "BoundedJournal.h"
#include "LiveMessage.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QWebSocketProtocol>

#include <optional>

class BackendState;
class LiveSendLimits;
class LiveUpgrades;
class QTcpSocket;
class QWebSocket;
class SimulatedPeople;

class LiveChannel : public QObject
{
    Q_OBJECT

public:
    explicit LiveChannel(BackendState &state, QObject *parent = nullptr);
    ~LiveChannel() override;

    // Listens on 127.0.0.1 only; 0 picks a free port.
    bool listen(quint16 port);
    void close();
    quint16 port() const;
    QString errorString() const;

    // Photos in requests and returned cards are full URLs under this base.
    void setImageBase(const QString &imageBase) { m_imageBase = imageBase; }
    // "near_by_customer" lists the people within this distance.
    void setNearbyRadius(double metres) { m_radius = metres; }
    double nearbyRadius() const { return m_radius; }
    // How long simulated people take to act.
    void setSimulationDelay(int milliseconds);
    // The most open connections, upgrades under way and channels being let go included; one more is
    // closed at once (by default the channel's share of the open-files limit).
    void setMaxConnections(int connections);
    // What channels hold unsent (tests shrink the bounds).
    LiveSendLimits &sendLimits() { return *m_sendLimits; }
    // A channel let go (or closed by its client) whose close has not finished by then is aborted: a
    // close waits, with no time limit, for unsent bytes to go out to a client that may never take them.
    static constexpr int kCloseTimeoutMs = 3000;
    // An error answer repeats at most this much of a value it was sent.
    static constexpr qsizetype kRepeatedChars = 40;
    // The most channels one customer holds (the app needs one): a new one closes the customer's oldest,
    // so that the places fill only with many customers.
    static constexpr int kChannelsPerCustomer = 3;
    // The state was replaced: simulated people forget whom they have already seen.
    void stateReplaced();

    // Messages received and sent, in order (the newest, within the journal's bounds); only those of
    // one customer when one is named.
    QList<LiveMessage> journal(const QString &customerId = QString()) const;
    void clearJournal() { m_journal.clear(); }
    // Off: no message is kept.
    void setJournalKept(bool kept) { m_journal.setKept(kept); }
    static constexpr qsizetype kJournalEntries = 10000;
    static constexpr qint64 kJournalBytes = 8 * 1024 * 1024;

    // Handles the message as if the customer had sent it: simulated people act through this.
    void receiveSimulated(const QString &customerId, const QJsonObject &message);

    // The image base photos are given under.
    QString imageBase() const { return m_imageBase; }

    // How a recipient answers a connection request, over the channel or in bulk over HTTP.
    enum class Answer { Accept, Reject, AcceptAndSendBack };
    struct AnswerResult
    {
        bool answered = false;
        QString message; // for the one who answered
    };
    // Whether the request waits for this customer's answer: only its recipient answers it.
    bool canAnswer(const QString &customerId, qint64 requestId) const;
    // The one place that decides what an answer does: the request leaves the book, an accept
    // shares the requester's cards with the customer (and sending back shares the customer's
    // card the other way), and the requester hears of it on the channel.
    AnswerResult answer(const QString &customerId, qint64 requestId, Answer answer);

private:
    struct Sender
    {
        QString customerId;
        QWebSocket *socket = nullptr; // none for a simulated person
    };

    void acceptConnection(QWebSocket *socket, QTcpSocket *connection);
    void hold(QWebSocket *socket, QTcpSocket *connection, const QString &customerId);
    // The channel is forgotten: nothing reaches it any more. Its customer (empty when it held none).
    QString release(QWebSocket *socket);
    // Releases the channel and closes it with the code and reason (aborts it when `code` is none);
    // it counts against the share, and what it holds unsent against the send limits, until its
    // descriptor is closed.
    void letGo(QWebSocket *socket, std::optional<QWebSocketProtocol::CloseCode> code, const QString &reason = {});
    // What every channel that starts to close goes through, whoever starts it (letGo, or Qt for the
    // client): released, counted until its descriptor is closed, and aborted when its close has not
    // finished within kCloseTimeoutMs. False when it was under way already.
    bool startLettingGo(QWebSocket *socket);
    void socketGone(QWebSocket *socket);
    // A channel let go closes at once, its unsent bytes with it.
    void abortLetGo(QWebSocket *socket);
    // Aborts the channel let go longest ago, to make room; false when none is being let go.
    bool abortOldestClosing();
    void handleText(const Sender &sender, const QString &text);
    // Empty when handled, else why the message is refused.
    QString dispatch(const Sender &sender, const QJsonObject &message);
    QString reportPosition(const Sender &sender, const QJsonObject &message);
    void shareCard(const Sender &sender, const QJsonObject &message);
    void answerRequest(const Sender &sender, const QString &caseValue, const QJsonObject &message);

    // To the connection the message came from.
    void reply(const Sender &sender, const QString &key, const QJsonObject &response);
    // To every open connection of the customer.
    void push(const QString &customerId, const QString &key, const QJsonObject &response);
    void send(const QString &customerId, QWebSocket *socket, const QString &key,
              const QJsonObject &response);
    bool isSimulated(const QString &customerId) const;
    QString nameOf(const QString &customerId) const;

    BackendState &m_state;
    LiveUpgrades *m_upgrades;
    LiveSendLimits *m_sendLimits;
    SimulatedPeople *m_people;
    QHash<QWebSocket *, QString> m_customers; // open connections and their customer
    QList<QWebSocket *> m_closing; // let go, descriptor not closed yet; the first let go first
    QHash<QString, QList<QWebSocket *>> m_channelsOf; // each customer's open connections, oldest first
    BoundedJournal<LiveMessage> m_journal{kJournalEntries, kJournalBytes};
    QString m_imageBase;
    double m_radius = 1000;
};
