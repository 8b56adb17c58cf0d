#include "platform/services/VCardWriter.h"

#include <QStringList>

#include <algorithm>

namespace platform {

namespace {

bool isDroppedControl(QChar c)
{
    return (c.unicode() < 0x20 && c != QLatin1Char('\t')) || c.unicode() == 0x7f;
}

// A line break in any of its forms becomes one marker; returns the index of the last char used.
qsizetype lineBreakEnd(const QString &text, qsizetype i)
{
    if (text.at(i) == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
        return i + 1;
    return i;
}

QString property(const QString &name, const QString &value, const QString &type = QString())
{
    QString line = name;
    if (!type.isEmpty())
        line += QStringLiteral(";TYPE=") + VCardWriter::parameterValue(type);
    return line + QLatin1Char(':') + value;
}

} // namespace

QString VCardWriter::escapedText(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case ',': out += QStringLiteral("\\,"); break;
        case ';': out += QStringLiteral("\\;"); break;
        case '\r':
        case '\n':
            out += QStringLiteral("\\n");
            i = lineBreakEnd(text, i);
            break;
        default:
            if (!isDroppedControl(c))
                out += c;
        }
    }
    return out;
}

QString VCardWriter::parameterValue(const QString &value)
{
    // Plain loop rather than a shared regular expression: cards are written on worker threads.
    const bool isToken = !value.isEmpty() && std::all_of(value.begin(), value.end(), [](QChar c) {
        return c.unicode() < 0x80 && (c.isLetterOrNumber() || c == QLatin1Char('-'));
    });
    if (isToken)
        return value;
    QString out = QStringLiteral("\"");
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('^'))
            out += QStringLiteral("^^");
        else if (c == QLatin1Char('"'))
            out += QStringLiteral("^'");
        else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            out += QStringLiteral("^n");
            i = lineBreakEnd(value, i);
        } else if (!isDroppedControl(c))
            out += c;
    }
    return out + QLatin1Char('"');
}

QByteArray VCardWriter::foldedLine(const QString &line)
{
    const QByteArray bytes = line.toUtf8();
    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / 70 * 3 + 2);
    qsizetype start = 0;
    // A continuation line starts with a space, which counts towards its 75 octets.
    qsizetype room = kMaxLineOctets;
    while (bytes.size() - start > room) {
        qsizetype cut = start + room;
        // Never cut inside a UTF-8 sequence: back up over continuation bytes (10xxxxxx).
        while (cut > start && (static_cast<unsigned char>(bytes.at(cut)) & 0xC0) == 0x80)
            --cut;
        out += bytes.mid(start, cut - start);
        out += "\r\n ";
        start = cut;
        room = kMaxLineOctets - 1;
    }
    out += bytes.mid(start);
    out += "\r\n";
    return out;
}

QByteArray VCardWriter::card(const MutableContact &contact, const QString &uid)
{
    const QString given = escapedText(contact.givenName());
    const QString family = escapedText(contact.familyName());
    // The formatted name: the given and family names that are not blank, joined by a space.
    QStringList names;
    for (const QString &name : {contact.givenName(), contact.familyName()})
        if (!name.trimmed().isEmpty())
            names << name;
    const QString formatted = names.join(QLatin1Char(' '));

    QStringList lines{QStringLiteral("BEGIN:VCARD"), QStringLiteral("VERSION:4.0"),
                      QStringLiteral("UID:urn:uuid:") + uid, property(QStringLiteral("FN"), escapedText(formatted)),
                      // N: family; given; additional; prefixes; suffixes
                      property(QStringLiteral("N"), family + QLatin1Char(';') + given + QStringLiteral(";;;"))};
    for (const auto &email : contact.emailAddresses())
        lines << property(QStringLiteral("EMAIL"), escapedText(email.value()), email.label());
    for (const auto &phone : contact.phoneNumbers())
        lines << property(QStringLiteral("TEL"), escapedText(phone.value().stringValue()), phone.label());
    lines << QStringLiteral("END:VCARD");

    QByteArray out;
    for (const QString &line : std::as_const(lines))
        out += foldedLine(line);
    return out;
}

} // namespace platform
