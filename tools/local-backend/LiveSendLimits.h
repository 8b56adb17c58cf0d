#pragma once
// What the live channel's connections hold unsent, however their clients read:
// - each channel's unsent messages have a bound of their own; a channel past it is let go;
// - all channels' unsent messages together have one bound; past it the channel whose client has
//   gone longest without taking a byte is let go (of those alike, the one holding most);
// - a channel being let go keeps counting until it is gone, and past the shared bound the channels
//   being let go are aborted first: they lose only the end of their close.
// A channel's reading is never held back: Qt's WebSocket reads its connection's bytes itself, a
// frame at a time, and closes a connection whose frame stays partial for five seconds, so a reader
// held back would be closed by Qt anyway.
#include "SteadyClock.h"

#include <QObject>

#include <functional>
#include <unordered_map>

class QTcpSocket;
class QWebSocket;

class LiveSendLimits : public QObject
{
public:
    struct Bounds
    {
        // Above the app's largest bursts (thousands of people near, thousands of requests at once,
        // a few MB each), sent in one turn to a client reading at the app's pace.
        qint64 maxChannelBytes = 16 * 1024 * 1024;
        qint64 maxHeldBytes = 64 * 1024 * 1024;
    };

    // `letGo` is told of each channel let go for a bound; it is the one to close it.
    explicit LiveSendLimits(std::function<void(QWebSocket *)> letGo, QObject *parent = nullptr);

    void setBounds(const Bounds &bounds) { m_bounds = bounds; }
    const Bounds &bounds() const { return m_bounds; }
    // What the limits read as now (tests set their own).
    void setClock(steadyclock::Clock clock) { m_clock = std::move(clock); }

    // `connection` is the channel's own (none: the socket's signal stands in for it).
    void add(QWebSocket *socket, QTcpSocket *connection);
    // The channel is being let go: it gets no more messages, and what it holds counts until forget().
    void closing(QWebSocket *socket);
    void forget(QWebSocket *socket);
    // After a message was queued on the channel: false when it was let go for a bound.
    bool sent(QWebSocket *socket);
    // Unsent bytes of all channels (as last seen).
    qint64 heldBytes() const { return m_heldTotal; }

private:
    struct Channel
    {
        QWebSocket *socket = nullptr;
        QObject *connection = nullptr; // whose bytesWritten says the system took bytes
        qint64 takenMs = 0; // the client's last byte taken, or when its unsent bytes began
        qint64 held = 0;    // counted in m_heldTotal
        bool closing = false;
    };

    void taken(QWebSocket *socket);
    void recount(Channel &channel);
    void letGo(QWebSocket *socket);

    std::function<void(QWebSocket *)> m_letGo;
    Bounds m_bounds;
    steadyclock::Clock m_clock = steadyclock::milliseconds;
    std::unordered_map<QWebSocket *, Channel> m_channels;
    qint64 m_heldTotal = 0;
};
