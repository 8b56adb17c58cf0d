/*
 * Drives the fixture's simulated accounts on the LiveChannel. When a request reaches one of them,
 * or a user's stored position comes within a radius of one, it builds the message the app would
 * send. It hands that message to receiveSimulated after the configured delay. Each delayed action
 * checks the state again before sending, because the request or the account may be gone by then.
 * m_sightings limits on-sight shares to one per person and user until forgetSightings.
 */
#include "SimulatedPeople.h"

#include "BackendState.h"
#include "LiveChannel.h"

#include <QTimer>

SimulatedPeople::SimulatedPeople(BackendState &state, LiveChannel &channel, QObject *parent)
    : QObject(parent), m_state(state), m_channel(channel)
{
}

void SimulatedPeople::requestReceived(qint64 requestId)
{
    const auto request = m_state.connections().request(requestId);
    const Account *person = request ? m_state.accountById(request->toCustomerId) : nullptr;
    // Requests to real accounts, or to people scripted with no answer, get nothing.
    if (!person || !person->simulation || person->simulation->answer == Simulation::Answer::None)
        return;
    // Accept is sent as case "5" and AcceptAndSend as "7", with the person's own customer_id.
    const QJsonObject answer{
        {QStringLiteral("case_value"),
         person->simulation->answer == Simulation::Answer::Accept ? QStringLiteral("5")
                                                                  : QStringLiteral("7")},
        {QStringLiteral("customer_id"), person->record.value(QStringLiteral("customer_id"))},
        {QStringLiteral("request_id"), QString::number(requestId)}};
    const QString personId = person->customerId();
    // The lambda captures the id and the built message, not the Account pointer, because the state
    // may change before the timer fires.
    later([this, personId, requestId, answer] {
        // Answered meanwhile, or the state was replaced: nothing left to answer.
        if (m_state.connections().request(requestId))
            m_channel.receiveSimulated(personId, answer);
    });
}

void SimulatedPeople::positionReported(const QString &userId, double radiusMetres)
{
    const auto userPosition = m_state.position(userId);
    if (!userPosition)
        return;
    for (const QString &personId : m_state.simulatedPeople()) {
        const Account *person = m_state.accountById(personId);
        const int cardType = person->simulation->shareOnSightCardType;
        // Skipped: people who do not share on sight (type 0), the user itself, anyone out of
        // range, and pairs already seen.
        if (cardType == 0 || personId == userId
            || userPosition->distanceTo(person->simulation->position) > radiusMetres
            || m_sightings.contains({personId, userId}))
            continue;
        // The pair is recorded before the delayed send, so a second report within the delay does
        // not queue a second share.
        m_sightings.insert({personId, userId});
        const QJsonObject share{
            {QStringLiteral("case_value"), QStringLiteral("4")},
            {QStringLiteral("from_customer_id"), person->record.value(QStringLiteral("customer_id"))},
            {QStringLiteral("to_customer_id"), userId},
            {QStringLiteral("connection_type"), QString::number(cardType)}};
        later([this, personId, share] {
            if (m_state.accountById(personId))
                m_channel.receiveSimulated(personId, share);
        });
    }
}

void SimulatedPeople::later(std::function<void()> action)
{
    // With this object as the timer's context, pending actions are dropped if this object is
    // destroyed first.
    QTimer::singleShot(m_delayMs, this, std::move(action));
}
