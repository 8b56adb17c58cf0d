/*
 * Runs the live WebSocket channel: upgraded connections carrying a valid access token are held per
 * customer, and their JSON text messages are journaled and dispatched by "case_value" to position
 * reports, card sharing and request answers. m_customers (socket to customer) and m_channelsOf
 * (customer to sockets) always change together in hold and release, and release runs before any
 * socket is closed, so nothing more is sent to a closing socket. Closing goes through
 * startLettingGo, which puts the socket on m_closing with a timeout that aborts it; socketGone
 * then forgets it everywhere. Simulated people feed messages in through receiveSimulated along the
 * same path as real devices.
 */
#include "LiveChannel.h"

#include "BackendState.h"
#include "GeoPoint.h"
#include "LiveRows.h"
#include "LiveSendLimits.h"
#include "LiveUpgrades.h"
#include "SimulatedPeople.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QWebSocket>

namespace {

// A device's messages are a few hundred bytes; one far larger closes its channel unread.
constexpr quint64 kMaxIncomingMessageBytes = 64 * 1024;

// Every response carries "status" 1 or 0 and a "message"; the overload below adds a "data" object.
QJsonObject status(bool ok, const QString &message)
{
    return QJsonObject{{QStringLiteral("status"), ok ? 1 : 0}, {QStringLiteral("message"), message}};
}

QJsonObject status(bool ok, const QString &message, const QJsonObject &data)
{
    QJsonObject response = status(ok, message);
    response.insert(QStringLiteral("data"), data);
    return response;
}

// A value sent, as an error answer repeats it: its start only.
QString repeated(const QString &value)
{
    // A value longer than kRepeatedChars is cut to its first kRepeatedChars characters plus "...",
    // so a long input repeated in an error grows the answer by at most three characters over the
    // bound.
    return value.size() <= LiveChannel::kRepeatedChars ? value
                                                       : value.first(LiveChannel::kRepeatedChars) + QStringLiteral("...");
}

// The key of the message that carries the sender's own customer id, per case.
QString customerKeyOf(const QString &caseValue)
{
    // Case "4" (sharing a card) names its sender as "from_customer_id"; every other case uses
    // "customer_id".
    return caseValue == QLatin1String("4") ? QStringLiteral("from_customer_id")
                                           : QStringLiteral("customer_id");
}

} // namespace

// LiveUpgrades is given three callbacks: the number of held channels, the number still closing,
// and a way to free a slot by aborting the oldest closing one. LiveSendLimits lets a socket go
// with no close code, which aborts it.
LiveChannel::LiveChannel(BackendState &state, QObject *parent)
    : QObject(parent),
      m_state(state),
      m_upgrades(new LiveUpgrades({[this] { return m_customers.size(); }, [this] { return m_closing.size(); },
                                   [this] { return abortOldestClosing(); }},
                                  this)),
      m_sendLimits(new LiveSendLimits([this](QWebSocket *socket) { letGo(socket, std::nullopt); }, this)),
      m_people(new SimulatedPeople(state, *this, this))
{
    connect(m_upgrades, &LiveUpgrades::upgraded, this, &LiveChannel::acceptConnection);
}

LiveChannel::~LiveChannel() = default;

bool LiveChannel::listen(quint16 port)
{
    return m_upgrades->listen(port);
}

void LiveChannel::close()
{
    m_upgrades->close();
}

quint16 LiveChannel::port() const
{
    return m_upgrades->port();
}

QString LiveChannel::errorString() const
{
    return m_upgrades->errorString();
}

void LiveChannel::setMaxConnections(int connections)
{
    m_upgrades->setMaxConnections(connections);
}

void LiveChannel::setSimulationDelay(int milliseconds)
{
    m_people->setDelay(milliseconds);
}

void LiveChannel::stateReplaced()
{
    m_people->forgetSightings();
}

QList<LiveMessage> LiveChannel::journal(const QString &customerId) const
{
    // An empty id returns the whole journal; otherwise a copy holds only that customer's entries,
    // in journal order.
    if (customerId.isEmpty())
        return m_journal.entries();
    QList<LiveMessage> messages;
    for (const LiveMessage &message : m_journal.entries()) {
        if (message.customerId == customerId)
            messages.append(message);
    }
    return messages;
}

void LiveChannel::receiveSimulated(const QString &customerId, const QJsonObject &message)
{
    // The null socket makes every reply a push to all channels the simulated customer holds, if it
    // holds any.
    handleText(Sender{customerId, nullptr},
               QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void LiveChannel::acceptConnection(QWebSocket *socket, QTcpSocket *connection)
{
    socket->setParent(this); // closed with the channel
    socket->setMaxAllowedIncomingMessageSize(kMaxIncomingMessageBytes);
    socket->setMaxAllowedIncomingFrameSize(kMaxIncomingMessageBytes);
    connect(socket, &QWebSocket::disconnected, this, [this, socket] { socketGone(socket); });
    // Qt closes a channel itself (the client's close frame, a frame past the bound or against the
    // protocol, the connection's own end), then waits with no time limit for its unsent bytes: it
    // goes as one let go does. Qt's close is under way here, inside the socket's own calls, so
    // nothing is sent on it.
    connect(socket, &QWebSocket::aboutToClose, this, [this, socket] { startLettingGo(socket); });
    // The upgrade has to carry a valid access token: it names the customer of the channel.
    const QString token = QString::fromUtf8(socket->request().rawHeader("authentication"));
    QString customerId;
    // checkAccess fills customerId only for the check whose result this compares.
    if (m_state.tokens().checkAccess(token, &customerId) != TokenStore::AccessCheck::Valid) {
        letGo(socket, QWebSocketProtocol::CloseCodePolicyViolated,
              QStringLiteral("Not signed in: missing, unknown or expired access token"));
        return;
    }
    // A copy taken before hold appends the new socket, so own.constFirst() below is the customer's
    // oldest channel and never the new one.
    const QList<QWebSocket *> own = m_channelsOf.value(customerId);
    const bool replacesOldest = own.size() >= kChannelsPerCustomer;
    // Replacing keeps the count unchanged, so only a new customer's channel is checked against the
    // bound: with 100 allowed and 100 held, it is refused.
    if (!replacesOldest && m_customers.size() >= m_upgrades->maxConnections()) {
        letGo(socket, QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("Too many connections"));
        return;
    }
    // Held first, so that the customer keeps a channel while the oldest is let go. Not "going
    // away": an app told that would come back and close another of the same account.
    hold(socket, connection, customerId);
    if (replacesOldest)
        letGo(own.constFirst(), QWebSocketProtocol::CloseCodeNormal,
              QStringLiteral("A newer channel of the same account took its place"));
}

void LiveChannel::hold(QWebSocket *socket, QTcpSocket *connection, const QString &customerId)
{
    m_customers.insert(socket, customerId);
    m_channelsOf[customerId].append(socket);
    m_sendLimits->add(socket, connection);
    // The customer is looked up at each message: a socket already released finds no entry, and any
    // text still arriving on it is dropped.
    connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString &text) {
        const auto customer = m_customers.constFind(socket);
        if (customer != m_customers.constEnd())
            handleText(Sender{*customer, socket}, text);
    });
}

QString LiveChannel::release(QWebSocket *socket)
{
    // take gives an empty id for a socket that is not held, so a second release changes nothing
    // and returns empty.
    const QString customerId = m_customers.take(socket);
    if (customerId.isEmpty())
        return customerId;
    disconnect(socket, &QWebSocket::textMessageReceived, this, nullptr);
    const auto own = m_channelsOf.find(customerId);
    // Every held socket is in its customer's list, so find has an entry here.
    own->removeOne(socket);
    if (own->isEmpty()) {
        m_channelsOf.erase(own);
        // A user whose last channel is gone is no longer discoverable.
        m_state.clearLivePosition(customerId);
    }
    return customerId;
}

bool LiveChannel::startLettingGo(QWebSocket *socket)
{
    // False tells letGo that a close is already under way, so neither the timeout nor close is
    // started twice.
    if (m_closing.contains(socket))
        return false;
    release(socket);
    m_sendLimits->closing(socket);
    m_closing.append(socket);
    // The timer uses the socket as its context, so it is dropped once the socket is deleted.
    QTimer::singleShot(kCloseTimeoutMs, socket, [this, socket] { abortLetGo(socket); });
    return true;
}

void LiveChannel::letGo(QWebSocket *socket, std::optional<QWebSocketProtocol::CloseCode> code,
                        const QString &reason)
{
    const bool closingAlready = !startLettingGo(socket);
    // No code means abort: used when the send limits give up on a socket.
    if (!code) {
        // Its unsent bytes go with it; not in the turn that may be using it.
        QMetaObject::invokeMethod(socket, [this, socket] { abortLetGo(socket); }, Qt::QueuedConnection);
        return;
    }
    // A close under way (the backend's or Qt's own) is not started again.
    if (!closingAlready)
        socket->close(*code, reason);
}

void LiveChannel::socketGone(QWebSocket *socket)
{
    // Nothing it tells from here on (its deletion included) brings it back.
    disconnect(socket, nullptr, this, nullptr);
    release(socket);
    m_sendLimits->forget(socket);
    m_closing.removeOne(socket);
    // deleteLater, because this can run inside the socket's own signal.
    socket->deleteLater();
}

void LiveChannel::abortLetGo(QWebSocket *socket)
{
    // socketGone is called after abort, because abort may emit no disconnected signal at all.
    socket->abort();
    // Gone also when it had no connection left to lose.
    socketGone(socket);
}

bool LiveChannel::abortOldestClosing()
{
    // False tells LiveUpgrades that no closing channel was left to free.
    if (m_closing.isEmpty())
        return false;
    abortLetGo(m_closing.constFirst());
    return true;
}

void LiveChannel::handleText(const Sender &sender, const QString &text)
{
    LiveMessage received;
    received.direction = LiveMessage::Direction::Received;
    received.customerId = sender.customerId;
    received.text = text;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    received.message = document.object();
    received.simulated = isSimulated(sender.customerId);
    // Journaled before dispatch; the number lets a refusal be attached to this same entry
    // afterwards.
    const qint64 number = m_journal.append(received);

    // A text that is not a JSON object is refused before dispatch, since its document.object() is
    // empty.
    const QString refusal = document.isObject() ? dispatch(sender, received.message)
                                                : QStringLiteral("Messages must be JSON objects");
    if (refusal.isEmpty())
        return;
    m_journal.change(number, [&refusal](LiveMessage &entry) { entry.refusal = refusal; });
    // Refusals go back to the sender only, under the key "error".
    reply(sender, QStringLiteral("error"), status(false, refusal));
}

QString LiveChannel::dispatch(const Sender &sender, const QJsonObject &message)
{
    const QString caseValue = BackendState::idText(message.value(QStringLiteral("case_value")));
    static const QStringList kCases = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                       QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                                       QStringLiteral("7")};
    if (!kCases.contains(caseValue))
        return QStringLiteral("Unknown case_value \"%1\"").arg(repeated(caseValue));

    // Example: a case "2" message with "customer_id" "17" on a channel signed in as "12" is
    // refused.
    if (!m_state.accountById(sender.customerId))
        return QStringLiteral("Unknown customer");
    // Nobody speaks for another customer on a channel signed in as themselves.
    const QString claimed = BackendState::idText(message.value(customerKeyOf(caseValue)));
    if (claimed != sender.customerId)
        return QStringLiteral("\"%1\" is not the signed-in customer").arg(customerKeyOf(caseValue));

    // Only reportPosition returns a refusal; shareCard and answerRequest answer their own failures
    // under their own keys, so dispatch returns empty for them.
    if (caseValue == QLatin1String("1")) {
        reply(sender, QStringLiteral("socket_connected"),
              status(true, QStringLiteral("Socket connected")));
    } else if (caseValue == QLatin1String("2") || caseValue == QLatin1String("3")) {
        return reportPosition(sender, message);
    } else if (caseValue == QLatin1String("4")) {
        shareCard(sender, message);
    } else {
        answerRequest(sender, caseValue, message);
    }
    return QString();
}

QString LiveChannel::reportPosition(const Sender &sender, const QJsonObject &message)
{
    const auto position = GeoPoint::fromValues(message.value(QStringLiteral("lat")),
                                               message.value(QStringLiteral("lng")));
    if (!position)
        return QStringLiteral("\"lat\" and \"lng\" must be a latitude and a longitude");
    // Stored before the search, so customersNear uses the position just reported.
    m_state.setLivePosition(sender.customerId, *position);

    QJsonArray people;
    for (const QString &id : m_state.customersNear(sender.customerId, m_radius)) {
        if (const Account *person = m_state.accountById(id))
            people.append(LiveRows::nearbyRow(m_state, sender.customerId, *person));
    }
    const Account *self = m_state.accountById(sender.customerId);
    QJsonObject response = status(true, people.isEmpty() ? QStringLiteral("No one is near you right now")
                                                         : QStringLiteral("People near you"));
    // 0 when the sender's account is not found.
    response.insert(QStringLiteral("default_profile"), self ? self->defaultProfile() : 0);
    response.insert(QStringLiteral("customer_info"), people);
    reply(sender, QStringLiteral("near_by_customer"), response);

    // Simulated people are told after the reply has gone out.
    m_people->positionReported(sender.customerId, m_radius);
    return QString();
}

void LiveChannel::shareCard(const Sender &sender, const QJsonObject &message)
{
    const QString from = sender.customerId;
    const QString to = BackendState::idText(message.value(QStringLiteral("to_customer_id")));
    const QString typeText = BackendState::idText(message.value(QStringLiteral("connection_type")));
    const int type = typeText.toInt();
    // refuse returns void, so "return refuse(...)" both answers and leaves.
    auto refuse = [&](const QString &why) {
        reply(sender, QStringLiteral("connection_request"), status(false, why));
    };

    ConnectionBook &book = m_state.connections();
    const Account *recipient = m_state.accountById(to);
    if (!recipient || !m_state.accountById(from))
        return refuse(QStringLiteral("This person is not available"));
    if (to == from)
        return refuse(QStringLiteral("You cannot share a card with yourself"));
    if (type < CardType::Friendly || type > CardType::Both)
        return refuse(QStringLiteral("Invalid card type \"%1\"").arg(repeated(typeText)));
    if (book.pendingRequest(from, to))
        return refuse(
            QStringLiteral("Your request to %1 is still waiting for an answer").arg(nameOf(to)));
    // Card types are compared as bits: if every bit of the requested type is already shared from
    // sender to recipient, the request is refused; a type that adds a bit passes.
    if ((book.sharedType(from, to) & type) == type)
        return refuse(QStringLiteral("%1 already has this card").arg(nameOf(to)));

    const ConnectionRequest request = book.addRequest(from, to, type);
    // The recipient gets the request on every channel it holds before the sender gets its
    // confirmation.
    push(to, QStringLiteral("new_request"),
         status(true, QStringLiteral("%1 wants to share a card with you").arg(nameOf(from)),
                LiveRows::requestRow(request, *m_state.accountById(from), m_imageBase)));
    const QJsonObject sent{
        {QStringLiteral("request_id"), request.id},
        {QStringLiteral("to_customer_id"), recipient->record.value(QStringLiteral("customer_id"))},
        {QStringLiteral("connection_type"), QString::number(type)}};
    reply(sender, QStringLiteral("connection_request"),
          status(true, QStringLiteral("Request sent successfully"), sent));
    if (isSimulated(to))
        m_people->requestReceived(request.id);
}

void LiveChannel::answerRequest(const Sender &sender, const QString &caseValue,
                                const QJsonObject &message)
{
    // "5" accepts, "6" rejects, and any other case reaching here ("7") accepts and sends one's own
    // card back.
    const QString replyKey = caseValue == QLatin1String("5") ? QStringLiteral("accept_request")
        : caseValue == QLatin1String("6")                    ? QStringLiteral("reject_request")
                                                             : QStringLiteral("accept_send_request");
    const Answer kind = caseValue == QLatin1String("5") ? Answer::Accept
        : caseValue == QLatin1String("6")               ? Answer::Reject
                                                        : Answer::AcceptAndSendBack;
    bool isNumber = false;
    const qint64 requestId =
        BackendState::idText(message.value(QStringLiteral("request_id"))).toLongLong(&isNumber);
    // A request_id that is not a number is never looked up.
    const AnswerResult result = isNumber ? answer(sender.customerId, requestId, kind) : AnswerResult();
    reply(sender, replyKey, status(result.answered, result.answered
                                                        ? result.message
                                                        : QStringLiteral("This request is no longer available")));
}

bool LiveChannel::canAnswer(const QString &customerId, qint64 requestId) const
{
    const auto pending = m_state.connections().request(requestId);
    // Only the request's recipient may answer it; its sender cannot.
    return pending && pending->toCustomerId == customerId;
}

LiveChannel::AnswerResult LiveChannel::answer(const QString &customerId, qint64 requestId, Answer kind)
{
    if (!canAnswer(customerId, requestId) || !m_state.accountById(customerId))
        return AnswerResult();
    ConnectionBook &book = m_state.connections();
    // canAnswer has just found the request, so takeRequest has one to remove and return.
    const ConnectionRequest request = *book.takeRequest(requestId);
    const QString requester = request.fromCustomerId;
    const QString me = customerId;
    const QJsonObject answered{{QStringLiteral("request_id"), request.id},
                               {QStringLiteral("customer_id"),
                                m_state.accountById(me)->record.value(QStringLiteral("customer_id"))}};

    if (kind == Answer::Reject) {
        push(requester, QStringLiteral("reject_request"),
             status(true, QStringLiteral("%1 declined your request").arg(nameOf(me)), answered));
        return {true, QStringLiteral("Request rejected")};
    }

    // The requested type is shared in the request's direction for both accept cases; a reject
    // shares nothing.
    book.share(requester, me, request.connectionType);
    if (kind == Answer::Accept) {
        push(requester, QStringLiteral("request_accepted"),
             status(true, QStringLiteral("%1 accepted your request").arg(nameOf(me)), answered));
        return {true, QStringLiteral("Request accepted")};
    }

    const Account *self = m_state.accountById(me);
    // The card sent back is of the type the answering account chooses, not the type that was
    // requested.
    const int sentType = self->cardTypeToSend();
    book.share(me, requester, sentType);
    push(requester, QStringLiteral("request_accepted_send"),
         status(true,
                QStringLiteral("%1 accepted your request and shared a card with you").arg(nameOf(me)),
                LiveRows::cardData(*self, sentType, m_imageBase)));
    return {true, QStringLiteral("Request accepted and your card sent")};
}

void LiveChannel::reply(const Sender &sender, const QString &key, const QJsonObject &response)
{
    send(sender.customerId, sender.socket, key, response);
}

void LiveChannel::push(const QString &customerId, const QString &key, const QJsonObject &response)
{
    send(customerId, nullptr, key, response);
}

void LiveChannel::send(const QString &customerId, QWebSocket *socket, const QString &key,
                       const QJsonObject &response)
{
    LiveMessage sent;
    sent.direction = LiveMessage::Direction::Sent;
    sent.customerId = customerId;
    sent.message = QJsonObject{{QStringLiteral("key"), key}, {QStringLiteral("response"), response}};
    sent.text = QString::fromUtf8(QJsonDocument(sent.message).toJson(QJsonDocument::Compact));
    sent.simulated = isSimulated(customerId);
    m_journal.append(sent);

    // A copy: a channel let go meanwhile leaves the list, and gets nothing more.
    const QList<QWebSocket *> channels = socket ? QList<QWebSocket *>{socket} : m_channelsOf.value(customerId);
    for (QWebSocket *channel : channels) {
        // A socket released before the loop reaches it is skipped.
        if (!m_customers.contains(channel))
            continue;
        channel->sendTextMessage(sent.text);
        // The send limits count each message sent on each channel.
        m_sendLimits->sent(channel);
    }
}

bool LiveChannel::isSimulated(const QString &customerId) const
{
    const Account *account = m_state.accountById(customerId);
    return account && account->simulation;
}

QString LiveChannel::nameOf(const QString &customerId) const
{
    const Account *account = m_state.accountById(customerId);
    return account ? account->record.value(QStringLiteral("full_name")).toString() : QString();
}
