#pragma once
// The local backend program as a person leaves it running, and a client on loopback that probes
// it: the program is the one built beside the benchmarks, or QV_BACKEND_PROGRAM. Its memory is read
// from /proc.
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <algorithm>

#include <sys/resource.h>
#include <unistd.h>

namespace backendprobe {

inline QString program()
{
    const QString chosen = qEnvironmentVariable("QV_BACKEND_PROGRAM");
    return chosen.isEmpty()
        ? QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/local-backend/quorvantel-local-backend")
        : chosen;
}

// A kB figure of the process from /proc ("VmHWM", "VmRSS").
inline long procKilobytes(qint64 pid, const QByteArray &key)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toLong();
    return 0;
}

struct Backend
{
    QTemporaryDir data;
    QProcess process;
    quint16 port = 0;
    // A file to keep the program's standard error in (its SMS lines, its warnings); empty: none kept.
    QString standardErrorFile;

    // Starts the program with this open-files limit (soft and hard), as a shell with that limit would.
    void setOpenFilesLimit(rlim_t files)
    {
        process.setChildProcessModifier([files] {
            const rlimit limit{files, files};
            ::setrlimit(RLIMIT_NOFILE, &limit);
        });
    }

    // Starts the program on free ports with its state in `data`; the arguments come after those.
    bool start(const QStringList &moreArguments = {})
    {
        // The SMS lines are not read from a pipe: a flood of codes would fill it and stop the backend.
        process.setStandardErrorFile(standardErrorFile.isEmpty() ? QProcess::nullDevice() : standardErrorFile);
        process.start(program(), QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--ws-port"),
                                             QStringLiteral("0"), QStringLiteral("--data"), data.path()}
                                     + moreArguments);
        if (!process.waitForStarted() || !process.waitForReadyRead(20000))
            return false;
        const QByteArray line = process.readLine().trimmed();
        port = quint16(line.mid(line.lastIndexOf(':') + 1).toUInt());
        return port != 0;
    }
    double residentMegabytes() const { return procKilobytes(process.processId(), "VmRSS") / 1024.0; }
    // The processor time the program has used, in seconds (from /proc).
    double processorSeconds() const
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(process.processId()));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray line = stat.readAll();
        // The fields after the command's closing parenthesis: utime and stime are the 12th and 13th.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(::sysconf(_SC_CLK_TCK));
    }
    ~Backend()
    {
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
    }
};

// A form posted to an endpoint, as the application sends it.
inline QByteArray formRequest(const QByteArray &endpoint, const QByteArray &form)
{
    return "POST /quorvantel/api/" + endpoint + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
        + QByteArray::number(form.size()) + "\r\n\r\n" + form;
}

// Takes the whole answers at the front of `pending` off it: their bodies, each up to the end the
// answer declares (the server may keep the connection open).
inline QList<QByteArray> takeAnswers(QByteArray &pending)
{
    QList<QByteArray> bodies;
    qsizetype at = 0;
    for (;;) {
        const qsizetype headEnd = pending.indexOf("\r\n\r\n", at);
        if (headEnd < 0)
            break;
        const QByteArray head = pending.mid(at, headEnd - at).toLower();
        const qsizetype field = head.indexOf("content-length:");
        const qint64 length = field < 0 ? 0 : head.mid(field + 15).split('\r').value(0).trimmed().toLongLong();
        if (pending.size() - (headEnd + 4) < length)
            break;
        bodies.append(pending.mid(headEnd + 4, length));
        at = headEnd + 4 + length;
    }
    pending.remove(0, at);
    return bodies;
}

// One whole request on a connection of its own; the answer's body (empty when none came).
inline QByteArray exchange(quint16 port, const QByteArray &request, int timeoutMs = 10000)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(5000))
        return {};
    socket.write(request);
    QByteArray pending;
    QList<QByteArray> answers;
    while (answers.isEmpty() && socket.waitForReadyRead(timeoutMs)) {
        pending += socket.readAll();
        answers = takeAnswers(pending);
    }
    return answers.value(0);
}

// One form on a connection of its own; the answer's body (empty when none came).
inline QByteArray call(quint16 port, const QByteArray &endpoint, const QByteArray &form)
{
    return exchange(port, formRequest(endpoint, form));
}

inline QJsonObject envelope(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).object();
}

// "sendOtp" for `count` made-up numbers, each its own (none of an account): a flood of code requests.
inline QList<QByteArray> codeRequestsForMadeUpNumbers(int count)
{
    QList<QByteArray> requests;
    requests.reserve(count);
    for (int i = 0; i < count; ++i)
        requests.append(formRequest("sendOtp", "dial_code=44&mobile_no=75" + QByteArray::number(10000000 + i)));
    return requests;
}

// Requests sent ahead on one connection in batches, each batch's answers read before the next;
// the answers' envelope codes.
inline QList<int> pipelined(quint16 port, const QList<QByteArray> &requests)
{
    QList<int> codes;
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(5000))
        return codes;
    constexpr qsizetype kBatch = 500;
    QByteArray pending;
    for (qsizetype first = 0; first < requests.size() && socket.state() == QAbstractSocket::ConnectedState;
         first += kBatch) {
        QByteArray batch;
        const qsizetype end = std::min(requests.size(), first + kBatch);
        for (qsizetype i = first; i < end; ++i)
            batch += requests.at(i);
        socket.write(batch);
        while (codes.size() < end && socket.waitForReadyRead(10000)) {
            pending += socket.readAll();
            for (const QByteArray &body : takeAnswers(pending))
                codes.append(envelope(body).value(QStringLiteral("code")).toInt());
        }
    }
    return codes;
}

} // namespace backendprobe
