#pragma once
// The log of the requests the backend received, one line each, in its data folder. A line that
// would take the log past its size bound turns it over first, so a backend left running keeps at
// most two: the log and the one before it (".1"). A log that can be neither renamed nor removed at a
// turn (a folder that cannot be written) starts again empty, so the bound holds whatever fails. A log
// that cannot be opened again after a turn is tried again at each later line.
#include "ReceivedRequest.h"

#include <QFile>
#include <QString>

class RequestLog
{
public:
    static QString fileName() { return QStringLiteral("requests.log"); }
    static constexpr qint64 kDefaultSizeLimit = 10 * 1024 * 1024;

    // Appends to the log in the folder; false, with a warning, when it cannot be written (then
    // nothing is logged).
    bool open(const QString &folder);
    // Tests lower it; the real one would take too many requests to reach.
    void setSizeLimit(qint64 bytes) { m_sizeLimit = bytes; }

    // One line for the request: when, what, and how it ended (0: dropped). Never its query,
    // headers or body, which carry tokens, passwords and one-time passwords.
    void write(const ReceivedRequest &request, int httpStatus, int code = 0);

private:
    void turnOver();
    // Opens the log to append to it (or emptied); one warning until it opens again.
    bool openFile(QIODevice::OpenMode mode = QIODevice::Append);

    QFile m_file;
    qint64 m_size = 0; // what the open log holds, counted rather than asked of the file each line
    qint64 m_sizeLimit = kDefaultSizeLimit;
    bool m_reopen = false; // a turn could not open the log again
    bool m_warned = false;
};
