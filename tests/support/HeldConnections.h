#pragma once
// A process's TCP connections on one of its ports, read from /proc: those it holds by a descriptor
// of its own (not those waiting to be accepted, nor those it closed whose last bytes still go out).
// Suites and benchmarks check by it what a backend really keeps, whatever its own counts say.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QString>

#include <unistd.h>

namespace heldconnections {

struct HeldConnection
{
    int descriptor = -1; // the process's own
    qint64 queued = 0;   // bytes its side has queued that the peer has not taken
};

// By the peer's port.
inline QHash<quint16, HeldConnection> on(qint64 pid, quint16 localPort)
{
    // The sockets of the process's descriptors link to "socket:[inode]".
    QHash<QByteArray, int> descriptorOf;
    const QByteArray folder = "/proc/" + QByteArray::number(pid) + "/fd/";
    for (const QString &name : QDir(QString::fromLatin1(folder)).entryList(QDir::NoDotAndDotDot | QDir::System)) {
        char target[64];
        const ssize_t length = ::readlink((folder + name.toLatin1()).constData(), target, sizeof target);
        const QByteArray link(target, length > 0 ? length : 0);
        if (link.startsWith("socket:[") && link.endsWith(']'))
            descriptorOf.insert(link.mid(8, link.size() - 9), name.toInt());
    }
    QHash<quint16, HeldConnection> held;
    QFile table(QStringLiteral("/proc/%1/net/tcp").arg(pid));
    if (!table.open(QIODevice::ReadOnly))
        return held;
    // Each line after the heading: number, local and remote address:port, state, send:receive queue,
    // timer, retransmits, uid, timeout, inode (hexadecimal but the last three).
    const auto port = [](const QByteArray &address) { return address.split(':').value(1).toUShort(nullptr, 16); };
    const QList<QByteArray> lines = table.readAll().split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines.at(i).simplified().split(' ');
        if (fields.size() < 10 || fields.at(3) == "0A" /* listening */ || port(fields.at(1)) != localPort)
            continue;
        const auto descriptor = descriptorOf.constFind(fields.at(9));
        if (descriptor != descriptorOf.cend())
            held.insert(port(fields.at(2)), {*descriptor, fields.at(4).split(':').value(0).toLongLong(nullptr, 16)});
    }
    return held;
}

} // namespace heldconnections
