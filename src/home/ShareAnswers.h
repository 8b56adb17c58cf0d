#pragma once
// The recipients of the home screen's shares, matched to the backend's "connection_request"
// answers. The answers come in the order the shares went out on the channel: an answer that names
// its recipient ("data"."to_customer_id") is that recipient's; one that names nobody (a refusal)
// is the oldest waiting recipient's. Recipients of a send that was given up keep their place in
// line, so their late answers are never taken for a later send's.
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class ShareAnswers
{
public:
    struct Recipient
    {
        QString id;
        QString name;
    };
    enum class Match {
        None,        // nobody waits for this answer
        EarlierSend, // a late answer to a send that was given up
        CurrentSend,
    };

    // A new send whose messages went out to these recipients, in that order.
    void startSend(const QList<Recipient> &recipients);
    Match take(const QJsonObject &response);
    // Someone of the current send has not answered yet.
    bool waiting() const;
    // Stops waiting for the current send; answers the names of those who did not answer.
    QStringList giveUp();
    // Nothing sent before can be answered any more (the channel was closed).
    void clear();

private:
    struct Waiting
    {
        int send;
        Recipient recipient;
    };
    QList<Waiting> m_line;
    int m_send = 0;
};
