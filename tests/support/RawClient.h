#pragma once
// A client on a plain socket, as a hostile one is: it sends on whatever comes back (Qt's socket
// closes itself once it reads the end of the other side), reads only when pumped (what it has not
// read waits in the system's buffers, as with a client that reads nothing), and stops sending only
// when the connection is reset.
#include <QByteArray>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

class RawClient
{
public:
    // A receive buffer above 0 bounds what the system takes in for it before it reads.
    explicit RawClient(quint16 port, int receiveBuffer = 0)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd >= 0 && receiveBuffer > 0)
            ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        // A server that takes no connection fails the connect in seconds, not minutes.
        const timeval connectTimeout{5, 0};
        if (m_fd >= 0)
            ::setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &connectTimeout, sizeof connectTimeout);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_open = m_fd >= 0 && ::connect(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0
            && ::fcntl(m_fd, F_SETFL, O_NONBLOCK) == 0;
    }
    ~RawClient()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RawClient(const RawClient &) = delete;
    RawClient &operator=(const RawClient &) = delete;

    bool isOpen() const { return m_open; }
    // The backend's side has ended, or the connection was reset.
    bool ended() const { return m_ended; }
    void send(const QByteArray &bytes) { m_out += bytes; }
    qint64 unsent() const { return m_out.size(); }
    QByteArray received() const { return m_in; }

    // Sends what the connection takes and reads what has come, up to `most` bytes (0: all).
    void pump(qint64 most = 0)
    {
        qsizetype sent = 0;
        while (m_open && sent < m_out.size()) {
            const ssize_t n = ::send(m_fd, m_out.constData() + sent, size_t(m_out.size() - sent), MSG_NOSIGNAL);
            if (n >= 0)
                sent += n;
            else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
                m_open = false;
            else if (errno != EINTR)
                break;
        }
        m_out.remove(0, sent);
        char buffer[64 * 1024];
        qint64 read = 0;
        while (m_fd >= 0 && !m_ended && (most <= 0 || read < most)) {
            const size_t room = most > 0 ? size_t(std::min<qint64>(sizeof buffer, most - read)) : sizeof buffer;
            const ssize_t n = ::recv(m_fd, buffer, room, 0);
            if (n > 0) {
                m_in.append(buffer, n);
                read += n;
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
                m_ended = true;
            } else if (errno != EINTR) {
                break;
            }
        }
        if (!m_open)
            m_ended = true;
    }

private:
    int m_fd = -1;
    bool m_open = false;
    bool m_ended = false;
    QByteArray m_out;
    QByteArray m_in;
};

