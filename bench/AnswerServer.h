#pragma once
// A backend stand-in on a thread of the benchmark's own process, so that serving costs the window
// nothing: it answers every request with the body made for its endpoint ("{}" for any other).
#include <QByteArray>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <atomic>
#include <map>
#include <memory>

namespace benchserver {

// A successful answer whose "data" is the rows.
inline QByteArray listAnswer(const QJsonArray &rows, const QString &message = QStringLiteral("List"))
{
    return QJsonDocument(QJsonObject{{"status", true}, {"code", 200}, {"message", message}, {"data", rows}})
        .toJson(QJsonDocument::Compact);
}

// The answer of "connectionRequests" with that many pending requests.
inline QByteArray requestsAnswer(int count)
{
    QJsonArray rows;
    for (int i = 0; i < count; ++i)
        rows.append(QJsonObject{{"req_id", QString::number(i + 1)},
                                {"request_id", QString::number(i + 1)},
                                {"full_name", QStringLiteral("Requester %1").arg(i)},
                                {"personal_image", ""},
                                {"business_image", ""},
                                {"created_on", "2026-01-02 03:04:05"},
                                {"request_seen", "0"},
                                {"connection_type", "1"}});
    return listAnswer(rows);
}

class AnswerServer : public QThread
{
public:
    explicit AnswerServer(std::map<QByteArray, QByteArray> bodies) : m_bodies(std::move(bodies)) {}
    ~AnswerServer() override
    {
        quit();
        wait();
    }
    // Starts the thread and waits until it listens; the port it listens on.
    quint16 startListening()
    {
        start();
        while (m_port.load() == 0)
            QThread::msleep(5);
        return m_port.load();
    }

protected:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                auto request = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                    request->append(socket->readAll());
                    const qsizetype headEnd = request->indexOf("\r\n\r\n");
                    if (headEnd < 0 || !bodyIsIn(*request, headEnd + 4))
                        return;
                    QByteArray body = "{}";
                    for (const auto &[endpoint, bytes] : m_bodies)
                        if (request->left(request->indexOf("\r\n")).contains("/" + endpoint))
                            body = bytes;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
                                  "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n");
                    socket->write(body);
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        m_port.store(server.serverPort());
        exec();
    }

private:
    // Whether the whole body the head announces has come (a POST answered early would leave the
    // client writing to a closed socket).
    static bool bodyIsIn(const QByteArray &request, qsizetype bodyStart)
    {
        const QByteArray head = request.left(bodyStart).toLower();
        const qsizetype at = head.indexOf("\r\ncontent-length:");
        if (at < 0)
            return true;
        const qsizetype valueStart = at + qsizetype(sizeof("\r\ncontent-length:") - 1);
        const qsizetype lineEnd = head.indexOf("\r\n", valueStart);
        const qsizetype length = head.mid(valueStart, lineEnd - valueStart).trimmed().toLongLong();
        return request.size() - bodyStart >= length;
    }

    std::map<QByteArray, QByteArray> m_bodies;
    std::atomic<quint16> m_port{0};
};

} // namespace benchserver
