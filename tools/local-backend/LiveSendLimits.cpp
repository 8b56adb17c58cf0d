#include "LiveSendLimits.h"

#include <QTcpSocket>
#include <QWebSocket>

LiveSendLimits::LiveSendLimits(std::function<void(QWebSocket *)> letGo, QObject *parent)
    : QObject(parent), m_letGo(std::move(letGo))
{
}

void LiveSendLimits::add(QWebSocket *socket, QTcpSocket *connection)
{
    m_channels.emplace(socket, Channel{socket, connection, m_clock(), 0});
    // The system took more of the channel's bytes: its client made room for them. The WebSocket's
    // own signal tells of frames it queued, not of bytes taken.
    const auto taken = [this, socket] { this->taken(socket); };
    if (connection)
        connect(connection, &QTcpSocket::bytesWritten, this, taken);
    else
        connect(socket, &QWebSocket::bytesWritten, this, taken);
}

void LiveSendLimits::closing(QWebSocket *socket)
{
    const auto found = m_channels.find(socket);
    if (found != m_channels.end())
        found->second.closing = true;
}

void LiveSendLimits::forget(QWebSocket *socket)
{
    const auto found = m_channels.find(socket);
    if (found == m_channels.end())
        return;
    m_heldTotal -= found->second.held;
    if (QObject *connection = found->second.connection)
        QObject::disconnect(connection, nullptr, this, nullptr);
    m_channels.erase(found);
    QObject::disconnect(socket, nullptr, this, nullptr);
}

bool LiveSendLimits::sent(QWebSocket *socket)
{
    const auto found = m_channels.find(socket);
    if (found == m_channels.end())
        return false;
    Channel &channel = found->second;
    // A wait starts with the first byte left unsent; one behind bytes already waiting waits with them.
    if (channel.held == 0)
        channel.takenMs = m_clock();
    recount(channel);
    if (channel.held > m_bounds.maxChannelBytes) {
        letGo(socket);
        return false;
    }
    bool kept = true;
    // First a channel being let go, then the one longest without taking a byte, then the one holding most.
    const auto goesBefore = [](const Channel &one, const Channel &other) {
        if (one.closing != other.closing)
            return one.closing;
        if (one.takenMs != other.takenMs)
            return one.takenMs < other.takenMs;
        return one.held > other.held;
    };
    while (m_heldTotal > m_bounds.maxHeldBytes) {
        const Channel *chosen = nullptr;
        for (const auto &[other, entry] : m_channels) {
            if (entry.held > 0 && (!chosen || goesBefore(entry, *chosen)))
                chosen = &entry;
        }
        if (!chosen)
            break;
        QWebSocket *goes = chosen->socket;
        kept = kept && goes != socket;
        letGo(goes);
    }
    return kept;
}

void LiveSendLimits::taken(QWebSocket *socket)
{
    const auto found = m_channels.find(socket);
    if (found == m_channels.end())
        return;
    found->second.takenMs = m_clock();
    recount(found->second);
}

void LiveSendLimits::recount(Channel &channel)
{
    const qint64 held = channel.socket->bytesToWrite();
    m_heldTotal += held - channel.held;
    channel.held = held;
}

void LiveSendLimits::letGo(QWebSocket *socket)
{
    forget(socket);
    m_letGo(socket);
}
