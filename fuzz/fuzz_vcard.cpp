// The vCard writer with outside text: NUL-separated fields (given name, family name, then label and
// value pairs, alternately an e-mail address and a phone number). Whatever the texts hold, the card
// keeps its shape: CRLF lines of at most 75 octets, never cut inside a character, and no value that
// starts a property of its own.
#include "FuzzSupport.h"

#include "platform/services/VCardWriter.h"

#include <QSet>
#include <QStringDecoder>

using namespace platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> fields = fuzz::fields(data, size);
    MutableContact contact;
    contact.setGivenName(QString::fromUtf8(fields.value(0)));
    contact.setFamilyName(QString::fromUtf8(fields.value(1)));
    QList<LabeledValue<QString>> emails;
    QList<LabeledValue<PhoneNumber>> phones;
    for (qsizetype i = 2; i + 1 < fields.size(); i += 2) {
        const QString label = QString::fromUtf8(fields.at(i));
        const QString value = QString::fromUtf8(fields.at(i + 1));
        if ((i / 2) % 2)
            emails.append(LabeledValue<QString>(label, value));
        else
            phones.append(LabeledValue<PhoneNumber>(label, PhoneNumber::phoneNumberWithStringValue(value)));
    }
    contact.setEmailAddresses(emails);
    contact.setPhoneNumbers(phones);

    const QByteArray card = VCardWriter::card(contact, QStringLiteral("6f1c2a4e-0d3b-4c55-9a7e-2b8f0e1d9c33"));
    FUZZ_CHECK(card.endsWith("\r\n"));
    QList<QByteArray> lines = card.split('\n');
    lines.removeLast();
    QList<QByteArray> logical;
    for (QByteArray line : std::as_const(lines)) {
        FUZZ_CHECK(line.endsWith('\r'));
        line.chop(1);
        FUZZ_CHECK(!line.contains('\r'));
        FUZZ_CHECK(line.size() <= VCardWriter::kMaxLineOctets);
        QStringDecoder utf8(QStringDecoder::Utf8);
        (void)QString(utf8(line));
        FUZZ_CHECK(!utf8.hasError());
        if (line.startsWith(' ')) {
            FUZZ_CHECK(!logical.isEmpty());
            logical.last() += line.mid(1);
        } else {
            logical.append(line);
        }
    }
    FUZZ_CHECK(logical.size() == 6 + emails.size() + phones.size());
    FUZZ_CHECK(logical.first() == "BEGIN:VCARD");
    FUZZ_CHECK(logical.last() == "END:VCARD");
    static const QSet<QByteArray> names{"BEGIN", "VERSION", "UID", "FN", "N", "EMAIL", "TEL", "END"};
    for (const QByteArray &line : std::as_const(logical)) {
        qsizetype end = 0;
        while (end < line.size() && line.at(end) != ':' && line.at(end) != ';')
            ++end;
        FUZZ_CHECK(names.contains(line.left(end)));
    }
    return 0;
}
