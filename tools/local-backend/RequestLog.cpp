#include "RequestLog.h"

#include <QDateTime>
#include <QDir>

bool RequestLog::open(const QString &folder)
{
    m_file.setFileName(QDir(folder).filePath(fileName()));
    return openFile();
}

bool RequestLog::openFile(QIODevice::OpenMode mode)
{
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Text | mode)) {
        if (!m_warned)
            qWarning("local backend: cannot write the request log %s: %s", qPrintable(m_file.fileName()),
                     qPrintable(m_file.errorString()));
        m_warned = true;
        return false;
    }
    m_warned = false;
    m_size = m_file.size(); // a log left past the bound by an earlier run turns over at the first line
    return true;
}

void RequestLog::write(const ReceivedRequest &request, int httpStatus, int code)
{
    if (!m_file.isOpen() && !(m_reopen && openFile()))
        return;
    // The path is the client's: cut short, and no control character can start a line of its own.
    QString path = request.path.left(200);
    for (QChar &c : path) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    }
    QString line = QStringLiteral("%1 %2 %3 -> %4")
                       .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs),
                            QString::fromLatin1(request.method.left(16)), path,
                            httpStatus == 0 ? QStringLiteral("dropped") : QString::number(httpStatus));
    if (code != 0)
        line += QStringLiteral(" code %1").arg(code);
    if (!request.customerId.isEmpty())
        line += QStringLiteral(" customer %1").arg(request.customerId);
    const QByteArray bytes = line.toUtf8() + '\n';
    if (m_size > 0 && m_size + bytes.size() > m_sizeLimit)
        turnOver();
    if (!m_file.isOpen())
        return;
    m_file.write(bytes);
    m_file.flush();
    m_size += bytes.size();
}

// Should the rename fail, the log starts afresh all the same: removed, or else emptied where it is
// (its older lines are lost, as they would be at the next turn). Appending to it instead would take
// it past the bound at every line. Should the log not open again, the next line tries again.
void RequestLog::turnOver()
{
    const QString path = m_file.fileName();
    const QString older = path + QStringLiteral(".1");
    m_file.close();
    QFile::remove(older);
    const bool gone = QFile::rename(path, older) || QFile::remove(path) || !QFile::exists(path);
    if (!gone)
        qWarning("local backend: cannot turn the request log %s over; it starts again empty", qPrintable(path));
    m_reopen = !openFile(gone ? QIODevice::Append : QIODevice::Truncate);
}
