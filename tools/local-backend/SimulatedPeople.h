#pragma once
// Plays the simulated people of the fixture on the live channel: they answer the shares they
// receive and share their own card with users who come near, after a short delay so a local
// run feels live. They act by sending the same messages the app sends.
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

class BackendState;
class LiveChannel;

class SimulatedPeople : public QObject
{
    Q_OBJECT

public:
    SimulatedPeople(BackendState &state, LiveChannel &channel, QObject *parent = nullptr);

    void setDelay(int milliseconds) { m_delayMs = qMax(0, milliseconds); }
    void forgetSightings() { m_sightings.clear(); }

    // A share reached a simulated person: it answers as its script says.
    void requestReceived(qint64 requestId);
    // A user's position was stored: people who share on sight and see the user for the first
    // time share their card with the user.
    void positionReported(const QString &userId, double radiusMetres);

private:
    void later(std::function<void()> action);

    BackendState &m_state;
    LiveChannel &m_channel;
    int m_delayMs = 500;
    QSet<QPair<QString, QString>> m_sightings; // (person, user) pairs already seen
};
