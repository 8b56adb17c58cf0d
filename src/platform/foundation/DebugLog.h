#pragma once
// The platform's debug log (NSLog), through the Qt logging category "debuglog": off unless
// QT_LOGGING_RULES turns it on (QT_LOGGING_RULES="debuglog=true"), warnings included.
//
// Log text costs nothing while the log is off: a line that takes work to make (a backend answer,
// a live-channel message) is passed as something that makes it, and is made only when the log is
// on. Secrets never reach it: JSON goes through describe(), which masks the secret fields, and
// every line is masked once more as free text.
#include <QJsonObject>
#include <QString>
#include <QtGlobal>
#include <concepts>
#include <functional>

namespace platform {

class DebugLog
{
public:
    // Lists and objects nested deeper than this are cut short in the log.
    static constexpr int kMaxDepth = 8;

    // True while debug lines are wanted: the category is on, or a listener reads them.
    static bool isEnabled();

    // Writes one line to the log (stderr through Qt's message handler) and to the listeners,
    // when the log is on.
    static void log(const QString &line);
    // The same, with the line made only when the log is on.
    template <typename MakeLine>
        requires std::invocable<MakeLine &> && std::convertible_to<std::invoke_result_t<MakeLine &>, QString>
    static void log(MakeLine &&makeLine)
    {
        if (!isEnabled())
            return;
        countTextMade();
        write(makeLine());
    }
    // Something that went wrong, at warning level, when the log is on.
    static void warning(const QString &line);

    // The log's text of a backend value: secrets masked, nesting cut at kMaxDepth.
    static QString describe(const QJsonValue &value);

    // The object with every secret value (tokens, passwords, one-time passwords, otp ids, refresh
    // URLs, authorization headers) replaced by "***", at any depth.
    static QJsonObject redacted(const QJsonObject &object);
    static QJsonValue redacted(const QJsonValue &value);
    // Secret keys are matched whatever their case and word joins: "access_token", "accessToken"
    // and "Access-Token" are one key.
    static bool isSecretKey(const QString &key);
    // The line with secret "key = value" pairs and "Bearer …" credentials masked.
    static QString masked(const QString &line);

    // How many log texts were made so far (lines made on demand and values described): tests
    // see that nothing is formatted while the log is off.
    static quint64 textsMade();

    // Tests read what was logged. A listener turns the log on while it is registered.
    using Listener = std::function<void(const QString &line)>;
    static int addListener(Listener listener);
    static void removeListener(int id);

private:
    static void write(const QString &line);
    static void countTextMade();
};

} // namespace platform
