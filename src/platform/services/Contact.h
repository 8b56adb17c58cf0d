#pragma once
// The value types of the address book: a new contact with its names, labelled e-mail addresses and
// labelled phone numbers. Plain values, safe to hand to a worker thread.
#include <QList>
#include <QString>

namespace platform {

// The phone's home label; written as the vCard type "home".
inline const QString LabelHome = QStringLiteral("home");

class PhoneNumber
{
public:
    static PhoneNumber phoneNumberWithStringValue(const QString &text) { return PhoneNumber(text); }
    QString stringValue() const { return m_text; }

private:
    explicit PhoneNumber(const QString &text) : m_text(text) {}
    QString m_text;
};

template <typename T>
class LabeledValue
{
public:
    LabeledValue(const QString &label, const T &value) : m_label(label), m_value(value) {}
    static LabeledValue labeledValueWithLabel(const QString &label, const T &value) { return LabeledValue(label, value); }
    QString label() const { return m_label; }   // null: no label
    T value() const { return m_value; }

private:
    QString m_label;
    T m_value;
};

class MutableContact
{
public:
    QString givenName() const { return m_givenName; }
    void setGivenName(const QString &name) { m_givenName = name; }
    QString familyName() const { return m_familyName; }
    void setFamilyName(const QString &name) { m_familyName = name; }

    QList<LabeledValue<QString>> emailAddresses() const { return m_emailAddresses; }
    void setEmailAddresses(const QList<LabeledValue<QString>> &addresses) { m_emailAddresses = addresses; }
    QList<LabeledValue<PhoneNumber>> phoneNumbers() const { return m_phoneNumbers; }
    void setPhoneNumbers(const QList<LabeledValue<PhoneNumber>> &numbers) { m_phoneNumbers = numbers; }

private:
    QString m_givenName;
    QString m_familyName;
    QList<LabeledValue<QString>> m_emailAddresses;
    QList<LabeledValue<PhoneNumber>> m_phoneNumbers;
};

} // namespace platform
