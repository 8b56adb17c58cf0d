/*
 * Keeps a line of recipients waiting for answers, each tagged with the number of the send it
 * belongs to. take removes the matching entry and reports whether it belongs to the current send.
 * giveUp moves the current send into the past by advancing the number.
 */
#include "home/ShareAnswers.h"

#include "platform/foundation/Foundation.h"

void ShareAnswers::startSend(const QList<Recipient> &recipients)
{
    ++m_send;
    for (const Recipient &recipient : recipients)
        m_line.append({m_send, recipient});
}

ShareAnswers::Match ShareAnswers::take(const QJsonObject &response)
{
    const QJsonValue named = response.value(QLatin1String("data")).toObject().value(QLatin1String("to_customer_id"));
    // An answer that names nobody goes to the front of the line, the oldest waiting recipient.
    qsizetype index = m_line.isEmpty() ? -1 : 0;
    if (!named.isUndefined() && !named.isNull()) {
        const QString id = platform::describe(named);
        index = -1;
        for (qsizetype i = 0; i < m_line.size() && index < 0; ++i)
            if (m_line.at(i).recipient.id == id)
                index = i;
        if (index < 0)
            return Match::None;
        // Given-up recipients ahead of it have lost their answers for good.
        for (qsizetype i = index - 1; i >= 0; --i) {
            // Entries of the current send stay put. For example, in [A given up, B current, C
            // current], an answer naming C drops A, keeps B and takes C as CurrentSend.
            if (m_line.at(i).send != m_send) {
                m_line.removeAt(i);
                --index;
            }
        }
    }
    if (index < 0)
        return Match::None;
    const Waiting answered = m_line.takeAt(index);
    return answered.send == m_send ? Match::CurrentSend : Match::EarlierSend;
}

bool ShareAnswers::waiting() const
{
    return std::any_of(m_line.cbegin(), m_line.cend(), [this](const Waiting &entry) { return entry.send == m_send; });
}

QStringList ShareAnswers::giveUp()
{
    QStringList names;
    for (const Waiting &entry : std::as_const(m_line))
        if (entry.send == m_send)
            names << entry.recipient.name;
    // Those still waiting now belong to an earlier send.
    ++m_send;
    return names;
}

void ShareAnswers::clear()
{
    m_line.clear();
}
