// The local backend program's data folder as a person leaves it running: the uploaded pictures
// left after a signed-in client replaces each kind of card picture 50 times and then removes
// those that can be removed (the files, next to the pictures the cards still name), the request
// log after a flood of small requests sent ahead (its size, and its lines against the requests
// answered), and what the program prints on its terminal while made-up numbers flood it with
// code requests. Rows with a target fail the benchmark when they miss it.
#include "BackendProbe.h"
#include "BenchTable.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>
#include <cstdio>

namespace {

using namespace backendprobe;

constexpr int kPicturesPerKind = 50;
constexpr qint64 kLogLimit = 10 * 1024 * 1024;
constexpr qint64 kLongestLine = 512; // a path is cut at 200 characters

const QByteArray kBoundary = "----quorvantel-bench-boundary";

QByteArray signIn(quint16 port)
{
    const QJsonObject answer = envelope(
        call(port, "login", "user_name=9876543210&dial_code=91&password=Demo%401234&login_type=1&device_id=1&device_type=2"));
    return answer.value(QStringLiteral("data")).toObject().value(QStringLiteral("auth_key")).toString().toUtf8();
}

// A form or multipart request as the signed-in app sends it.
QByteArray signedInRequest(const QByteArray &method, const QByteArray &endpoint, const QByteArray &token,
                           const QByteArray &contentType, const QByteArray &body)
{
    QByteArray head = method + " /quorvantel/api/" + endpoint + " HTTP/1.1\r\nHost: 127.0.0.1\r\nauthentication: " + token
        + "\r\n";
    if (!contentType.isEmpty())
        head += "Content-Type: " + contentType + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    return head + "\r\n" + body;
}

// A photo-like picture, different each time, as the app uploads it (JPEG).
QByteArray photo()
{
    QImage image(320, 240, QImage::Format_RGB32);
    QRandomGenerator *random = QRandomGenerator::global();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x + random->bounded(32)) & 0xff, (y * 2) & 0xff, random->bounded(256)));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes;
}

QByteArray upload(quint16 port, const QByteArray &token, const QByteArray &endpoint,
                  const QList<QPair<QByteArray, QByteArray>> &fields, bool withImage)
{
    QByteArray body;
    for (const auto &[name, value] : fields)
        body += "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    if (withImage)
        body += "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"image\"; filename=\"image.jpg\"\r\n"
                "Content-Type: image/jpeg\r\n\r\n" + photo() + "\r\n";
    body += "--" + kBoundary + "--\r\n";
    return exchange(port, signedInRequest("POST", endpoint, token, "multipart/form-data; boundary=" + kBoundary, body));
}

// The uploaded pictures the signed-in user's cards name.
int picturesNamed(quint16 port, const QByteArray &token)
{
    int named = 0;
    for (const char *endpoint : {"getUserPersonalProfile", "getBusinessProfile"}) {
        const QJsonObject card =
            envelope(exchange(port, signedInRequest("GET", endpoint, token, {}, {}))).value(QStringLiteral("data")).toObject();
        for (const char *key : {"personal_image", "friendly_card", "business_image", "business_card"})
            named += card.value(QLatin1String(key)).toString().startsWith(QLatin1String("uploads/"));
    }
    return named;
}

// The demo user replaces each kind of picture 50 times, then removes the status image and
// deletes the business card: what stays under uploads/.
void pictureRows(Backend &backend)
{
    const QByteArray token = signIn(backend.port);
    int accepted = 0;
    const QList<QPair<QByteArray, QList<QPair<QByteArray, QByteArray>>>> kinds{
        {"updatePersonalImage", {}},
        {"updateBusinessImage", {}},
        {"updateBusinessCard", {}},
        {"updateFriendlyCard", {{"friendly_status", "Out sailing"}, {"remove_image", "0"}}},
    };
    for (const auto &[endpoint, fields] : kinds)
        for (int i = 0; i < kPicturesPerKind; ++i)
            accepted += envelope(upload(backend.port, token, endpoint, fields, true)).value(QStringLiteral("status")).toBool();
    const bool removed =
        envelope(upload(backend.port, token, "updateFriendlyCard", {{"friendly_status", "Home"}, {"remove_image", "1"}}, false))
            .value(QStringLiteral("status")).toBool()
        && envelope(exchange(backend.port, signedInRequest("POST", "deleteBusinessCard", token,
                                                           "application/x-www-form-urlencoded", {})))
               .value(QStringLiteral("status")).toBool();
    benchtable::checkedRow("uploads: of 200 uploads + 2 removals, refused",
                           double(kinds.size() * kPicturesPerKind - accepted + (removed ? 0 : 1)), 0, "", "0",
                           benchtable::Bound::exactly(0));

    int files = 0;
    qint64 bytes = 0;
    for (QDirIterator it(QDir(backend.data.path()).filePath(QStringLiteral("uploads")), QDir::Files); it.hasNext();) {
        it.next();
        ++files;
        bytes += it.fileInfo().size();
    }
    const int named = picturesNamed(backend.port, token);
    benchtable::checkedRow("uploads: files after 200 replaced + 2 removed", files, named, "", "= named",
                           benchtable::Bound::exactly(named));
    benchtable::row("uploads: their bytes", bytes / 1024.0, 0, "kB", "(no target)");
}

// 200,000 small signed-in requests sent ahead: the request log and its older file.
void logRows(Backend &backend)
{
    constexpr qint64 kRequests = 200000;
    const QByteArray token = signIn(backend.port);
    QElapsedTimer clock;
    clock.start();
    // A connection is closed past 32 MB of requests: a quarter of them on each of four in turn.
    const QList<QByteArray> quarter(kRequests / 4, signedInRequest("GET", "echo", token, {}, {}));
    qint64 answered = 0;
    for (int i = 0; i < 4; ++i)
        answered += pipelined(backend.port, quarter).size();
    const double floodMs = double(clock.elapsed());
    const QString log = QDir(backend.data.path()).filePath(QStringLiteral("requests.log"));
    const double megabyte = 1024.0 * 1024.0;
    const double current = QFileInfo(log).size() / megabyte;
    const double older = QFileInfo(log + QStringLiteral(".1")).size() / megabyte;
    benchtable::row("log flood: 200,000 requests, time", floodMs, 0, "ms", "(no target)");
    benchtable::checkedRow("log flood: of them unanswered", double(kRequests - answered), 0, "", "0",
                           benchtable::Bound::exactly(0));
    benchtable::checkedRow("log flood: requests.log", current, kLogLimit / megabyte, "MB", "<= 10 MB",
                           benchtable::Bound::atMost((kLogLimit + kLongestLine) / megabyte));
    benchtable::checkedRow("log flood: requests.log + requests.log.1", current + older, 2 * kLogLimit / megabyte, "MB",
                           "<= 20 MB", benchtable::Bound::atMost((2 * kLogLimit + 2 * kLongestLine) / megabyte));
    // The flood's lines take less than the two files hold, so every one answered is in them: none
    // may be lost at the turn the flood causes, and a backend that logs nothing misses them all.
    qint64 logged = 0;
    for (const QString &path : {log + QStringLiteral(".1"), log}) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            logged += file.readAll().count(" GET /quorvantel/api/echo -> ");
    }
    benchtable::checkedRow("log flood: answered requests without a line", double(answered - logged), 0, "", "0",
                           benchtable::Bound::exactly(0));
}

bool fileContains(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll().contains(text);
}

// 70,000 made-up numbers asking for a code on a backend of its own, its terminal kept in a file:
// the bytes it printed meanwhile; then, at once, the demo account asks for its forgotten password's
// code, and once one line's share of the printing bound has passed (2 s), a new number asks for a
// code: both lines are printed.
void smsRows()
{
    QTemporaryDir terminal;
    Backend backend;
    backend.standardErrorFile = QDir(terminal.path()).filePath(QStringLiteral("stderr"));
    if (!terminal.isValid() || !backend.start()) {
        benchtable::fail("sms flood: printed by 70,000 made-up numbers", "cannot start a second backend");
        benchtable::fail("sms flood: Demo's code at once after it (1)", "cannot start a second backend");
        benchtable::fail("sms flood: a person's code printed after (1)", "cannot start a second backend");
        return;
    }
    constexpr int kFlood = 70000;
    const QList<QByteArray> requests = codeRequestsForMadeUpNumbers(kFlood);
    const qint64 before = QFileInfo(backend.standardErrorFile).size();
    const QList<int> codes = pipelined(backend.port, requests);
    const double printed = (QFileInfo(backend.standardErrorFile).size() - before) / 1024.0;
    benchtable::checkedRow("sms flood: of 70,000 codes, unanswered", double(kFlood - codes.count(200)), 0, "", "0",
                           benchtable::Bound::exactly(0));
    benchtable::checkedRow("sms flood: printed by 70,000 made-up numbers", codes.isEmpty() ? std::nan("") : printed, 0,
                           "kB", "<= 32 kB", benchtable::Bound::atMost(32));

    // Whether the number's code is printed within 5 s of asking for it (the answer said it was sent).
    const auto printedFor = [&backend](const char *endpoint, const QByteArray &form, const QByteArray &line) {
        const bool asked = envelope(call(backend.port, endpoint, form)).value(QStringLiteral("status")).toBool();
        bool shown = false;
        for (int i = 0; asked && !shown && i < 50; ++i) {
            shown = fileContains(backend.standardErrorFile, line);
            if (!shown)
                QThread::msleep(100);
        }
        return shown;
    };
    // An account's code is printed whatever the flood spent of the printing bound.
    const bool accountShown = printedFor("generateOtp", "dial_code=91&mobile=9876543210", "SMS to +91 9876543210: ");
    benchtable::checkedRow("sms flood: Demo's code at once after it (1)", accountShown ? 1 : 0, 1, "", "1",
                           benchtable::Bound::exactly(1));
    QThread::msleep(2500);
    const bool shown = printedFor("sendOtp", "dial_code=44&mobile_no=7400777777", "SMS to +44 7400777777: ");
    benchtable::checkedRow("sms flood: a person's code printed after (1)", shown ? 1 : 0, 1, "", "1",
                           benchtable::Bound::exactly(1));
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
    pictureRows(backend);
    logRows(backend);
    smsRows();
    return benchtable::exitCode();
}
