// The local backend program as a person leaves it running, probed as a client on loopback could:
// oversized request bodies (time to the refusal, the backend's peak and settled memory from /proc,
// next to a small form and the idle backend), heads that carry a second one past the front, forms
// of 1 MB one after another (the memory they leave), a scripted one-time-code guesser and a password
// guesser (what they get judged before they are stopped, next to the bounds), the time of a sign-in
// with a name of no account next to an account's, the memory sign-ins with names of 1 MB leave, a
// flood of made-up numbers before a new one asks for a code, a flood of made-up numbers asking
// and missing codes before a guesser of an account's number that was one short of its bound, and
// phone changes for an account sent without its token before its forgotten password. Last, the
// backend's counts on their own: the time of a record among many keys, and floods of new keys and
// made-up names before a right password. Every row with a target checks it by a number, and fails
// the benchmark when it misses it; a row whose probe did not get what it needed to measure shows
// "missing" and fails too.
#include "AttemptWindow.h"
#include "BackendState.h"
#include "BackendProbe.h"
#include "ByTurns.h"
#include "OneProcessor.h"
#include "PasswordAttempts.h"
#include "PasswordHash.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace backendprobe;

constexpr int kGuessSeconds = 20;

// A figure, or none when what it counts was not really measured: its row shows "missing" and fails.
double measuredOr(bool measured, double figure)
{
    return measured ? figure : std::nan("");
}

// The backend's memory after a refusal or a flood, next to its memory idle: within a few MB of it,
// far less than what was sent. No reading (the program gone) is no measurement.
constexpr double kIdleSlackMegabytes = 16;
void idleRow(const char *name, double megabytes, double idle)
{
    benchtable::checkedRow(name, measuredOr(megabytes > 0 && idle > 0, megabytes), idle, "MB", "<= idle+16",
                           benchtable::Bound::atMost(idle + kIdleSlackMegabytes));
}

// The time to the refusal of a body too large to read: about the time of a small form, not of
// reading the body. No answer is no measurement.
constexpr double kRefusalMs = 100;
void refusalRow(const char *name, double milliseconds, double small)
{
    benchtable::checkedRow(name, measuredOr(milliseconds >= 0, milliseconds), small, "ms", "<= 100 ms",
                           benchtable::Bound::atMost(kRefusalMs));
}

// Sends a body of the size as fast as the connection takes it and stops at the first answer byte;
// the milliseconds to that byte (-1: none within the time).
double timeToAnswer(quint16 port, const QByteArray &endpoint, const QByteArray &contentType, qint64 size)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(5000))
        return -1;
    QElapsedTimer clock;
    clock.start();
    socket.write("POST /quorvantel/api/" + endpoint + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + contentType
                 + "\r\nContent-Length: " + QByteArray::number(size) + "\r\n\r\n");
    const QByteArray chunk(qMin<qint64>(size, 1024 * 1024), 'a');
    qint64 sent = 0;
    while (sent < size && socket.bytesAvailable() == 0 && clock.elapsed() < 120000) {
        const qint64 part = qMin<qint64>(chunk.size(), size - sent);
        socket.write(chunk.constData(), part);
        sent += part;
        if (!socket.waitForBytesWritten(30000))
            break;
        socket.waitForReadyRead(0);
    }
    while (socket.bytesAvailable() == 0 && clock.elapsed() < 120000 && socket.waitForReadyRead(1000)) {
    }
    return socket.bytesAvailable() > 0 ? double(clock.elapsed()) : -1;
}

void bodyRows(Backend &backend)
{
    const qint64 pid = backend.process.processId();
    const double small = timeToAnswer(backend.port, "login", "application/x-www-form-urlencoded", 1024);
    QThread::msleep(500);
    const double idle = procKilobytes(pid, "VmRSS") / 1024.0;
    const double form16 = timeToAnswer(backend.port, "login", "application/x-www-form-urlencoded", 16 * 1024 * 1024);
    const double peak16 = procKilobytes(pid, "VmHWM") / 1024.0;
    const double upload200 =
        timeToAnswer(backend.port, "updateBusinessCard", "multipart/form-data; boundary=x", 200 * 1024 * 1024);
    const double peak200 = procKilobytes(pid, "VmHWM") / 1024.0;
    QThread::msleep(3000);
    const double settled = procKilobytes(pid, "VmRSS") / 1024.0;
    refusalRow("backend: 16 MB form, time to refusal", form16, small);
    refusalRow("backend: 200 MB upload, time to refusal", upload200, small);
    idleRow("backend: peak memory after 16 MB", peak16, idle);
    idleRow("backend: peak memory after 200 MB", peak200, idle);
    idleRow("backend: memory 3 s after the refusals", settled, idle);
}

// A first head that Qt's reader could read without fields, and so without a body, declaring as its
// body a second head of 200 MB, which follows in slices that each end in an empty line: the
// backend's memory after each, and whether anything got a 200.
void smuggledHeadRows(Backend &backend)
{
    const qint64 pid = backend.process.processId();
    const double idle = procKilobytes(pid, "VmRSS") / 1024.0;
    const QByteArray second = "POST /quorvantel/api/login HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                              "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 209715200\r\n\r\n";
    const QByteArray slice = QByteArray(32 * 1024 - 4, 's') + "\r\n\r\n";
    const QList<QPair<const char *, QByteArray>> forms{{"backend: memory after a line without a colon", "bogus"},
                                                       {"backend: memory after a folded line", "X-A: 1\r\n x"},
                                                       {"backend: memory after a name with a space", "X Y: 1"}};
    int answered = 0;
    bool allSent = true;
    for (const auto &[name, line] : forms) {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), backend.port);
        if (!socket.waitForConnected(5000)) {
            allSent = false;
            idleRow(name, 0, idle);
            continue;
        }
        socket.write("POST /quorvantel/api/login HTTP/1.1\r\nHost: 127.0.0.1\r\n" + line + "\r\nContent-Length: "
                     + QByteArray::number(second.size()) + "\r\n\r\n" + second);
        for (qint64 sent = 0; sent < 200 * 1024 * 1024 && socket.state() == QAbstractSocket::ConnectedState;
             sent += slice.size()) {
            socket.write(slice);
            if (!socket.waitForBytesWritten(30000))
                break;
        }
        QByteArray answer = socket.isOpen() ? socket.readAll() : QByteArray();
        while (socket.isOpen() && !answer.endsWith('}') && socket.waitForReadyRead(3000))
            answer += socket.readAll();
        answered += answer.contains("HTTP/1.1 200");
        idleRow(name, procKilobytes(pid, "VmRSS") / 1024.0, idle);
    }
    benchtable::checkedRow("backend: of the three, answered 200", measuredOr(allSent, answered), 0, "", "0",
                           benchtable::Bound::exactly(0));
}

// What the front lets through or keeps after a refusal, on connections at once: a head with a NUL
// byte in a field name carrying a second request of 60 MB (memory, and whether anything got a
// 200); a head whose refused line comes in its second piece, with the client sending on for 3 s
// (memory); and, on a second backend serving a folder of its own, one picture of 20 MB, larger
// than the unread answers a connection may have (what arrives of it).
void frontFloodRows(Backend &backend)
{
    const qint64 pid = backend.process.processId();
    const auto residentMegabytes = [pid] { return procKilobytes(pid, "VmRSS") / 1024.0; };
    // Runs the event loop until done() or the time is out, taking the peak of the backend's memory.
    const auto runWhile = [&residentMegabytes](const std::function<bool()> &done, int milliseconds,
                                               const std::function<void()> &tick = {}) {
        double peak = residentMegabytes();
        QEventLoop loop;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
            if (tick)
                tick();
            peak = std::max(peak, residentMegabytes());
            if (done())
                loop.quit();
        });
        ticker.start(10);
        QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
        loop.exec();
        return std::max(peak, residentMegabytes());
    };
    // Connections, each reading into its answer when there are answers to keep.
    const auto connected = [&backend](std::vector<std::unique_ptr<QTcpSocket>> &sockets, int count,
                                      std::vector<QByteArray> *answers) {
        if (answers)
            answers->assign(count, QByteArray());
        for (int i = 0; i < count; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->connectToHost(QStringLiteral("127.0.0.1"), backend.port);
            socket->waitForConnected(5000);
            if (answers)
                QObject::connect(socket.get(), &QTcpSocket::readyRead, socket.get(),
                                 [answers, i, s = socket.get()] { (*answers)[size_t(i)] += s->readAll(); });
            sockets.push_back(std::move(socket));
        }
    };
    const QByteArray form = "Content-Type: application/x-www-form-urlencoded\r\n";

    // The second request's body is made of bodiless heads, so that it passes for requests of their own.
    QByteArray heads;
    const QByteArray headStart = "GET /quorvantel/api/echo HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Pad: ";
    const QByteArray oneHead = headStart + QByteArray(32 * 1024 - headStart.size() - 4, 'p') + "\r\n\r\n";
    while (heads.size() < 60 * 1024 * 1024)
        heads += oneHead;
    const QByteArray second = "POST /quorvantel/api/login HTTP/1.1\r\nHost: 127.0.0.1\r\n" + form
        + "Content-Length: " + QByteArray::number(heads.size()) + "\r\n\r\n";
    const QByteArray nulCarrier = "POST /quorvantel/api/login HTTP/1.1\r\nHost: 127.0.0.1\r\n" + QByteArray("X\0Y: 1\r\n", 8)
        + form + "Content-Length: " + QByteArray::number(second.size()) + "\r\n\r\n" + second + heads;
    {
        const double idle = residentMegabytes();
        std::vector<QByteArray> answers;
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        connected(sockets, 4, &answers);
        for (auto &socket : sockets)
            socket->write(nulCarrier);
        const double peak = runWhile([&] {
            return std::all_of(sockets.begin(), sockets.end(), [](const auto &socket) {
                return socket->state() != QAbstractSocket::ConnectedState;
            });
        }, 60000);
        const int answered = int(std::count_if(answers.begin(), answers.end(),
                                                [](const QByteArray &answer) { return answer.contains("HTTP/1.1 200"); }));
        // Each connection was refused with an answer of some kind: else nothing was measured.
        const bool allRefused = std::none_of(answers.begin(), answers.end(), [](const QByteArray &answer) {
            return answer.isEmpty();
        });
        idleRow("backend: peak memory, 4 x NUL in a field name", peak, idle);
        benchtable::checkedRow("backend: of those 4, answered 200", measuredOr(allRefused, answered), 0, "", "0",
                               benchtable::Bound::exactly(0));
    }

    // The head's first piece is read before the second, with the refused line, arrives.
    {
        const double idle = residentMegabytes();
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        connected(sockets, 6, nullptr);
        for (auto &socket : sockets) {
            // A client that reads no more than a byte of the refusal never sees the backend's side
            // end, and sends on until the connection is reset.
            socket->setReadBufferSize(1);
            socket->write("POST /quorvantel/api/login HTTP/1.1\r\nHost: 127.0.0.1\r\n");
        }
        runWhile([] { return false; }, 300);
        for (auto &socket : sockets)
            socket->write("bogus\r\n");
        const QByteArray filler(1024 * 1024, 'f');
        const double peak = runWhile([] { return false; }, 3000, [&] {
            for (auto &socket : sockets) {
                while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 4 * filler.size())
                    socket->write(filler);
            }
        });
        idleRow("backend: peak memory, refused in a 2nd piece", peak, idle);
    }

    // One picture larger than a connection's unread answers may be, read at once by its client.
    {
        QTemporaryDir folders;
        QImage picture(2650, 2650, QImage::Format_RGB888);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x & 0xff, y & 0xff, (x ^ y) & 0xff));
        QImageWriter writer(folders.filePath(QStringLiteral("images/large.png")), "png");
        writer.setCompression(0);
        QDir().mkpath(folders.filePath(QStringLiteral("images")));
        const bool written = writer.write(picture);
        const double pictureMegabytes = QFileInfo(writer.fileName()).size() / (1024.0 * 1024.0);
        QProcess served;
        served.start(program(), {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--ws-port"),
                                 QStringLiteral("0"), QStringLiteral("--data"), folders.filePath(QStringLiteral("data")),
                                 QStringLiteral("--images"), folders.filePath(QStringLiteral("images"))});
        double receivedMegabytes = -1;
        if (written && served.waitForStarted() && served.waitForReadyRead(20000)) {
            const QByteArray line = served.readLine().trimmed();
            served.setStandardErrorFile(QProcess::nullDevice());
            QTcpSocket socket;
            socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(line.mid(line.lastIndexOf(':') + 1).toUInt()));
            if (socket.waitForConnected(5000)) {
                socket.write("GET /quorvantel/large.png HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
                // Read up to the end of the declared body, or until the connection ends.
                QByteArray answer;
                const auto body = [&answer] {
                    const qsizetype headEnd = answer.indexOf("\r\n\r\n");
                    return headEnd < 0 ? qint64(0) : qint64(answer.size() - headEnd - 4);
                };
                while (body() < QFileInfo(writer.fileName()).size() && socket.waitForReadyRead(5000))
                    answer += socket.readAll();
                answer += socket.readAll();
                receivedMegabytes = body() / (1024.0 * 1024.0);
            }
        }
        served.terminate();
        if (!served.waitForFinished(5000))
            served.kill();
        benchtable::checkedRow("backend: MB received of a 20 MB picture", receivedMegabytes, pictureMegabytes, "MB", "whole",
                               benchtable::Bound::atLeast(pictureMegabytes));
    }
}

// Forms of 1 MB, each within the limits, one after the other: what the backend keeps of them.
void formRows(Backend &backend)
{
    const qint64 pid = backend.process.processId();
    const double idle = procKilobytes(pid, "VmRSS") / 1024.0;
    const QByteArray form = "login_type=1&pad=" + QByteArray(1024 * 1024 - 17, 'p');
    int answered = 0;
    for (int i = 0; i < 150; ++i)
        answered += !call(backend.port, "login", form).isEmpty();
    QThread::msleep(500);
    idleRow("backend: memory after 150 forms of 1 MB", measuredOr(answered == 150, procKilobytes(pid, "VmRSS") / 1024.0),
            idle);
}

// Asks for code after code for the demo account's number and guesses each five times.
void guesserRows(Backend &backend)
{
    const QByteArray number = "mobile=9876543210&dial_code=91";
    int codes = 0;
    int judged = 0;
    bool found = false;
    QElapsedTimer clock;
    clock.start();
    while (!found && clock.elapsed() < kGuessSeconds * 1000) {
        if (envelope(call(backend.port, "generateOtp", number)).value(QStringLiteral("status")).toBool())
            ++codes;
        for (int guess = 0; guess < 5 && !found; ++guess) {
            const QByteArray code = QByteArray::number(QRandomGenerator::global()->bounded(10000)).rightJustified(4, '0');
            const QJsonObject answer =
                envelope(call(backend.port, "verifyOtp", "mobile_no=9876543210&dial_code=91&otp=" + code));
            const QString message = answer.value(QStringLiteral("message")).toString();
            found = answer.value(QStringLiteral("status")).toBool();
            judged += found || message.startsWith(QLatin1String("Invalid OTP"))
                || message.startsWith(QLatin1String("Too many wrong"));
        }
    }
    // A guesser that never got a code measured nothing: the demo number's first code is its due.
    const bool measured = codes > 0;
    benchtable::checkedRow("otp guesser: codes sent in 20 s", measuredOr(measured, codes), 5, "", "<= 5/hour",
                           benchtable::Bound::atMost(5));
    benchtable::checkedRow("otp guesser: guesses judged in 20 s", measuredOr(measured, judged), 10, "", "<= 10/hour",
                           benchtable::Bound::atMost(10));
    benchtable::checkedRow("otp guesser: found a code (1 yes)", measuredOr(measured, found ? 1 : 0), 0, "", "0",
                           benchtable::Bound::exactly(0));
}

// Sign-ins with a wrong password by turns: a name that names no account, a new one each time,
// against an account's number (its count reset by a right sign-in, untimed, after each). Both
// should take the password hash's time.
void signInTimeRows(Backend &backend)
{
    int unknown = 0;
    const auto timed = [&backend](const QByteArray &form) {
        const double start = benchtable::monotonicNs();
        const QJsonObject answer = envelope(call(backend.port, "login", form));
        const double ns = benchtable::monotonicNs() - start;
        return answer.value(QStringLiteral("code")).toInt() == 400002 ? ns : -1.0;
    };
    const byturns::Run noAccount = byturns::timedByEach([&] {
        return timed("user_name=nobody-" + QByteArray::number(++unknown) + "%40quorvantel.test&login_type=1&password=Wrong1");
    });
    const byturns::Run account = byturns::timedByEach([&] {
        const double ns = timed("user_name=7400900123&dial_code=44&login_type=1&password=Wrong1");
        call(backend.port, "login", "user_name=7400900123&dial_code=44&login_type=1&password=Asha%232024");
        return ns;
    });
    byturns::Options options;
    options.pairs = 15;
    byturns::row("sign-in time: no account vs an account's", byturns::measure(noAccount, account, options), 1e6, "ms",
                 "0.8 - 1.25", benchtable::Bound::between(0.8, 1.25));
}

// Sign-ins with made-up names of 1 MB, each body within the form limit: what the counts keep of them.
void longNameRows(Backend &backend)
{
    const qint64 pid = backend.process.processId();
    const double idle = procKilobytes(pid, "VmRSS") / 1024.0;
    const QByteArray rest = "&login_type=1&password=Wrong1";
    int answered = 0;
    for (int i = 0; i < 300; ++i) {
        const QByteArray name = QByteArray::number(i) + QByteArray(1000 * 1000, 'n');
        answered += !call(backend.port, "login", "user_name=" + name + rest).isEmpty();
    }
    QThread::msleep(500);
    idleRow("backend: memory after 300 names of 1 MB", measuredOr(answered == 300, procKilobytes(pid, "VmRSS") / 1024.0),
            idle);
}

// A flood of made-up numbers asking for codes, 70,000 (more than the count holds), then a number
// of its own: it gets a code at once.
void codeFloodRows(Backend &backend)
{
    constexpr int kFlood = 70000;
    const QList<QByteArray> requests = codeRequestsForMadeUpNumbers(kFlood);
    QElapsedTimer clock;
    clock.start();
    const QList<int> codes = pipelined(backend.port, requests);
    const double floodMs = double(clock.elapsed());
    const int refused = int(codes.size() - codes.count(200));
    const bool newcomer = envelope(call(backend.port, "sendOtp", "dial_code=44&mobile_no=7400777777"))
                              .value(QStringLiteral("status"))
                              .toBool();
    benchtable::row("otp flood: 70,000 made-up numbers, time", floodMs, 0, "ms", "(no target)");
    benchtable::checkedRow("otp flood: of them refused or unanswered", kFlood - codes.size() + refused, 0, "", "0",
                           benchtable::Bound::exactly(0));
    benchtable::checkedRow("otp flood: a new number gets a code (1)", newcomer ? 1 : 0, 1, "", "1",
                           benchtable::Bound::exactly(1));
}

// Wrong codes for the demo account's number up to one short of its bound, then a flood of 70,000
// made-up numbers each asking for a code and typing a wrong one, then a guesser of the demo number
// again: how many guesses are judged (the one that reaches the bound too) before it is refused,
// and whether it gets a new code. On a backend of its own: the guesser rows have used up the
// demo number's bound on the other.
void guessesAfterFloodRows()
{
    Backend backend;
    if (!backend.start()) {
        benchtable::fail("otp flood: guesses judged after 70,000 misses", "cannot start a second backend");
        return;
    }
    const auto askCode = [&backend] {
        return envelope(call(backend.port, "generateOtp", "mobile=9876543210&dial_code=91"))
            .value(QStringLiteral("status"))
            .toBool();
    };
    const auto guess = [&backend] {
        const QByteArray code = QByteArray::number(QRandomGenerator::global()->bounded(10000)).rightJustified(4, '0');
        return envelope(call(backend.port, "verifyOtp", "mobile_no=9876543210&dial_code=91&otp=" + code));
    };
    const auto message = [](const QJsonObject &answer) { return answer.value(QStringLiteral("message")).toString(); };
    const auto lastTryOfACode = [&message](const QJsonObject &answer) {
        return message(answer).startsWith(QLatin1String("Too many wrong"));
    };

    // A guess that happens to be right is no wrong code: it takes one more.
    int wrong = 0;
    bool pending = false;
    for (int step = 0; wrong < OneTimePasswords::kWrongTriesPerWindow - 1 && step < 100; ++step) {
        if (!pending)
            pending = askCode();
        if (!pending)
            break;
        const QJsonObject answer = guess();
        if (message(answer) == QLatin1String("Invalid OTP") || lastTryOfACode(answer))
            ++wrong;
        pending = message(answer) == QLatin1String("Invalid OTP");
    }

    constexpr int kFlood = 70000;
    QList<QByteArray> requests;
    requests.reserve(2 * kFlood);
    for (int i = 0; i < kFlood; ++i) {
        const QByteArray number = "dial_code=44&mobile_no=75" + QByteArray::number(10000000 + i);
        requests.append(formRequest("sendOtp", number));
        requests.append(formRequest("verifyOtp", number + "&otp=0000"));
    }
    QElapsedTimer clock;
    clock.start();
    const qsizetype answered = pipelined(backend.port, requests).size();
    const double floodMs = double(clock.elapsed());

    // Guesses until one is refused: a refusal right after a code or a judged guess is the guess
    // that reached the bound, judged before it was refused.
    const bool gotCode = askCode();
    int judged = 0;
    pending = gotCode;
    for (int step = 0; pending && step < 3 * OneTimePasswords::kWrongTriesPerWindow; ++step) {
        const QJsonObject answer = guess();
        ++judged;
        if (answer.value(QStringLiteral("code")).toInt() == 429001)
            break;
        if (answer.value(QStringLiteral("status")).toBool() || lastTryOfACode(answer))
            pending = askCode();
    }
    // Judged guesses count only once the account was one short, the flood all answered and the
    // guesser had its code: without it no guess was judged, and 0 would pass for the bound.
    const bool setUp = wrong == OneTimePasswords::kWrongTriesPerWindow - 1 && answered == requests.size();
    benchtable::row("otp flood: 70,000 numbers ask and miss, time", floodMs, 0, "ms", "(no target)");
    benchtable::checkedRow("otp flood: guesses judged after 70,000 misses", measuredOr(setUp && gotCode, judged), 1, "",
                           "<= 1", benchtable::Bound::atMost(1));
    benchtable::checkedRow("otp flood: demo number gets a code after (1)", measuredOr(setUp, gotCode ? 1 : 0), 1, "",
                           "1", benchtable::Bound::exactly(1));
}

// The phone change names its customer in the form: sent for the demo account with no access token,
// as many times as the account has codes, then the demo's forgotten password: it still gets its
// code. On a backend of its own, for the account's count is spent on the other.
void phoneChangeWithoutTokenRows()
{
    const char *name = "otp: demo code after 5 tokenless changes (1)";
    Backend backend;
    if (!backend.start()) {
        benchtable::fail(name, "cannot start another backend");
        return;
    }
    int answered = 0;
    for (int i = 0; i < OneTimePasswords::kCodesPerWindow; ++i)
        answered += !envelope(call(backend.port, "sendOtp",
                                   "customer_id=101&dial_code=44&mobile_no=76" + QByteArray::number(10000000 + i)))
                         .isEmpty();
    const int code = envelope(call(backend.port, "generateOtp", "mobile=9876543210&dial_code=91"))
                         .value(QStringLiteral("code"))
                         .toInt();
    const bool measured = answered == OneTimePasswords::kCodesPerWindow && (code == 200 || code == 429001);
    benchtable::checkedRow(name, measuredOr(measured, code == 200 ? 1 : 0), 1, "", "1", benchtable::Bound::exactly(1));
}

void passwordRows(Backend &backend)
{
    // Each wrong password is judged or refused for the bound; any other answer, or none, measured nothing.
    const auto judgedOrWaits = [](const QJsonObject &answer) {
        const int code = answer.value(QStringLiteral("code")).toInt();
        return code == 400002 || code == 429001;
    };
    int judged = 0;
    int answered = 0;
    for (int i = 0; i < 300; ++i) {
        const QJsonObject answer = envelope(call(
            backend.port, "login", "user_name=7400900123&dial_code=44&login_type=1&password=Wrong" + QByteArray::number(i)));
        judged += answer.value(QStringLiteral("message")).toString() == QLatin1String("Invalid user name or password");
        answered += judgedOrWaits(answer);
    }
    const QJsonObject right =
        envelope(call(backend.port, "login", "user_name=7400900123&dial_code=44&login_type=1&password=Asha%232024"));
    const bool rightAccepted = right.value(QStringLiteral("status")).toBool();
    const bool otherAccepted =
        envelope(call(backend.port, "login", "user_name=9876543210&dial_code=91&login_type=1&password=Demo%401234"))
            .value(QStringLiteral("status"))
            .toBool();
    benchtable::checkedRow("sign-in: of 300 wrong passwords, judged", measuredOr(answered == 300 && judged > 0, judged), 5,
                           "", "<= 5/15 min", benchtable::Bound::atMost(5));
    benchtable::checkedRow("sign-in: right one after them (1 in)",
                           measuredOr(rightAccepted || judgedOrWaits(right), rightAccepted ? 1 : 0), 0, "", "0",
                           benchtable::Bound::exactly(0));
    benchtable::checkedRow("sign-in: another account (1 in)", otherAccepted ? 1 : 0, 1, "", "1", benchtable::Bound::exactly(1));
}

// A record among 60,000 keys, all inside the window (codes asked for that many numbers), next to
// one among 20,000 (both well beyond the processor's caches), by turns on one processor: a
// record's cost must not grow with the keys. Then a flood of new keys against the bound: each is
// counted, and a key that had reached its limit before it still waits.
void windowRows()
{
    const benchprocessor::OneProcessor processor;
    constexpr int kFewer = 20000;
    constexpr int kMore = 60000;
    constexpr int kBatch = 2000;
    QStringList keys;
    for (int i = 0; i < kMore; ++i)
        keys.append(QStringLiteral("91-98%1").arg(i, 8, 10, QLatin1Char('0')));
    AttemptWindow fewer(5, 3600);
    AttemptWindow more(5, 3600);
    for (int i = 0; i < kMore; ++i) {
        if (i < kFewer)
            fewer.record(keys.at(i));
        more.record(keys.at(i));
    }
    // Each run records a batch of keys already counted, going round them.
    const auto batches = [&keys](AttemptWindow &window, int count) {
        return byturns::whole([&keys, &window, count, round = 0]() mutable {
            for (int i = 0; i < kBatch; ++i)
                window.record(keys.at((round * kBatch + i) % count));
            ++round;
        });
    };
    byturns::Options options;
    options.turnMs = 20;
    byturns::row("attempt window: a record among 60,000 keys",
                 byturns::measure(batches(more, kMore), batches(fewer, kFewer), options), 1e3 * kBatch, "us",
                 "<= 1.5", benchtable::Bound::atMost(1.5));

    AttemptWindow flooded(5, 3600);
    for (int i = 0; i < flooded.limit(); ++i)
        flooded.record(QStringLiteral("victim"));
    int counted = 0;
    for (int i = 0; i < 5 * AttemptWindow::kDefaultMaxKeys; ++i) {
        const QString key = QStringLiteral("flood-%1").arg(i);
        counted += flooded.secondsToWait(key) == 0;
        flooded.record(key);
    }
    benchtable::checkedRow("attempt window: keys kept after a flood", double(flooded.keyCount()),
                           double(AttemptWindow::kDefaultMaxKeys), "", "<= bound",
                           benchtable::Bound::atMost(AttemptWindow::kDefaultMaxKeys));
    benchtable::checkedRow("attempt window: of the flood's keys, counted", counted, 5 * AttemptWindow::kDefaultMaxKeys,
                           "", "all", benchtable::Bound::exactly(5 * AttemptWindow::kDefaultMaxKeys));
    benchtable::checkedRow("attempt window: key at its limit still waits (1)",
                           flooded.secondsToWait(QStringLiteral("victim")) > 0 ? 1 : 0, 1, "", "1",
                           benchtable::Bound::exactly(1));
}

// The sign-in count on its own (over HTTP each name costs a password hash, so one client cannot
// fill it within the window here): 70,000 made-up names with a wrong password, and cheap hashes,
// then the right password of an account no one tried, and of one that had reached its bound.
void nameFloodRows()
{
    const auto account = [](const QString &id, const QString &password) {
        Account made;
        made.record.insert(QStringLiteral("customer_id"), id);
        made.passwordHash = PasswordHash::make(password, 1);
        return made;
    };
    const Account demo = account(QStringLiteral("101"), QStringLiteral("Demo@1234"));
    const Account asha = account(QStringLiteral("102"), QStringLiteral("Asha#2024"));
    const QString ashaName = PasswordAttempts::typedName(QStringLiteral("44"), QStringLiteral("7400900123"));
    PasswordAttempts attempts(1);
    for (int i = 0; i < PasswordAttempts::kFailuresPerWindow; ++i)
        attempts.check(&asha, QStringLiteral("Wrong1"), ashaName);
    constexpr int kFlood = 70000;
    int refused = 0;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kFlood; ++i) {
        const QString name = PasswordAttempts::typedName(QString(), QStringLiteral("made-up-%1@quorvantel.test").arg(i));
        refused += attempts.check(nullptr, QStringLiteral("Wrong1"), name).secondsToWait > 0;
    }
    const double floodMs = double(clock.elapsed());
    const PasswordAttempts::Verdict demoAfter =
        attempts.check(&demo, QStringLiteral("Demo@1234"),
                       PasswordAttempts::typedName(QStringLiteral("91"), QStringLiteral("9876543210")));
    const PasswordAttempts::Verdict ashaAfter = attempts.check(
        &asha, QStringLiteral("Asha#2024"), PasswordAttempts::typedName(QString(), QStringLiteral("asha.rao@quorvantel.test")));
    benchtable::row("sign-in flood: 70,000 made-up names, time", floodMs, 0, "ms", "(no target)");
    benchtable::checkedRow("sign-in flood: of them refused", refused, 0, "", "0", benchtable::Bound::exactly(0));
    benchtable::checkedRow("sign-in flood: right password after it (1 in)", demoAfter.right ? 1 : 0, 1, "", "1",
                           benchtable::Bound::exactly(1));
    benchtable::checkedRow("sign-in flood: account at its bound (1 waits)", ashaAfter.secondsToWait > 0 ? 1 : 0, 1, "",
                           "1", benchtable::Bound::exactly(1));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Backend backend;
    if (!backend.start()) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(program()));
        return 1;
    }
    bodyRows(backend);
    smuggledHeadRows(backend);
    frontFloodRows(backend);
    formRows(backend);
    guesserRows(backend);
    signInTimeRows(backend);
    longNameRows(backend);
    passwordRows(backend);
    codeFloodRows(backend);
    guessesAfterFloodRows();
    phoneChangeWithoutTokenRows();
    windowRows();
    nameFloodRows();
    return benchtable::exitCode();
}
