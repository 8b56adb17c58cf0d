#pragma once
// What a shown page may name but must never reach: a server on loopback that counts (and drops)
// the connections it gets, standing in for a remote host, and a picture on disk that must never
// be read.
#include <QFileInfo>
#include <QTcpSocket>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>

class ForbiddenSources
{
public:
    ForbiddenSources()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            ++m_connections;
            delete m_server.nextPendingConnection();
        });
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::red);
        picture.save(file());
    }
    ForbiddenSources(const ForbiddenSources &) = delete;
    ForbiddenSources &operator=(const ForbiddenSources &) = delete;

    bool isReady() const { return m_server.isListening() && QFileInfo::exists(file()); }
    QString port() const { return QString::number(m_server.serverPort()); }
    // An http URL of the server.
    QString url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1/%2").arg(port(), path); }
    // The picture's path, and the same as a file URL.
    QString file() const { return m_dir.filePath(QStringLiteral("secret.png")); }
    QString fileUrl() const { return QUrl::fromLocalFile(file()).toString(); }
    int connections() const { return m_connections; }

private:
    QTcpServer m_server;
    QTemporaryDir m_dir;
    int m_connections = 0;
};
