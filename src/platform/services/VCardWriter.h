#pragma once
// Turns a contact into a vCard 4.0 (RFC 6350): UTF-8, CRLF line ends, lines folded at 75 octets
// without splitting a character, every text value escaped so that no value can start a property
// of its own.
#include "platform/services/Contact.h"

#include <QByteArray>
#include <QString>

namespace platform {

class VCardWriter
{
public:
    // The whole card, with uid as its UID (urn:uuid:<uid>).
    static QByteArray card(const MutableContact &contact, const QString &uid);

    // A text value: backslash, comma and semicolon escaped, line breaks as "\n", other control
    // characters dropped.
    static QString escapedText(const QString &text);
    // A parameter value: bare when it is a plain token, else quoted with RFC 6868 caret escapes.
    static QString parameterValue(const QString &value);
    // One content line, folded and ended by CRLF.
    static QByteArray foldedLine(const QString &line);

    static constexpr int kMaxLineOctets = 75;
};

} // namespace platform
