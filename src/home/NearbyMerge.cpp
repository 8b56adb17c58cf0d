#include "home/NearbyMerge.h"

#include "platform/foundation/Foundation.h"

#include <QHash>
#include <cmath>
#include <optional>
#include <vector>

namespace NearbyMerge {

QString idOf(const QJsonObject &person)
{
    return platform::describe(person.value(QLatin1String("id")));
}

namespace {

// Whole numbers of up to 18 digits, the ids the backend sends, are told apart by value; every
// other id by its "%@" text. Nothing is lost: a whole number's text is its canonical digits, so two
// ids have the same text exactly when they get the same key.
constexpr double kNumberKeyLimit = 1e18;

// The value of a text written exactly as a whole number's text is ("-12", never "012" or "-0").
std::optional<qint64> canonicalWholeNumber(QStringView text)
{
    const bool negative = text.startsWith(u'-');
    const QStringView digits = negative ? text.mid(1) : text;
    if (digits.isEmpty() || digits.size() > 18 || (digits.front() == u'0' && (digits.size() > 1 || negative)))
        return std::nullopt;
    qint64 value = 0;
    for (const QChar digit : digits) {
        if (digit < u'0' || digit > u'9')
            return std::nullopt;
        value = value * 10 + (digit.unicode() - u'0');
    }
    return negative ? -value : value;
}

struct PersonId
{
    std::optional<qint64> number;
    QString text; // when the id is not a whole number
};

PersonId personId(const QJsonObject &person)
{
    const QJsonValue id = person.value(QLatin1String("id"));
    switch (id.type()) {
    case QJsonValue::Bool:
        return {id.toBool() ? 1 : 0, {}};
    case QJsonValue::Double: {
        const double value = id.toDouble();
        if (std::trunc(value) == value && std::abs(value) < kNumberKeyLimit)
            return {id.toInteger(), {}};
        break;
    }
    case QJsonValue::String: {
        QString text = id.toString();
        if (const auto number = canonicalWholeNumber(text))
            return {number, {}};
        return {std::nullopt, std::move(text)};
    }
    default:
        break;
    }
    return {std::nullopt, platform::describe(id)};
}

// Positions by whole-number id: one flat table with linear probing, so that a lookup touches one
// place in memory even when the list holds a hundred thousand people. Sized once for every id the
// merge can enter, it stays at most half full and never grows.
class PositionsByNumber
{
public:
    explicit PositionsByNumber(qsizetype capacityNeeded)
    {
        size_t size = 16;
        while (size < size_t(capacityNeeded) * 2)
            size *= 2;
        slots_.resize(size);
        mask_ = size - 1;
    }
    qsizetype value(qint64 key) const
    {
        for (size_t at = home(key);; at = (at + 1) & mask_) {
            const Slot &slot = slots_[at];
            if (slot.position < 0 || slot.key == key)
                return slot.position;
        }
    }
    // Makes position the key's value; answers the value before, or -1.
    qsizetype exchange(qint64 key, qsizetype position)
    {
        for (size_t at = home(key);; at = (at + 1) & mask_) {
            Slot &slot = slots_[at];
            if (slot.position < 0) {
                slot = {key, position};
                return -1;
            }
            if (slot.key == key)
                return std::exchange(slot.position, position);
        }
    }

private:
    struct Slot
    {
        qint64 key = 0;
        qsizetype position = -1; // -1: empty
    };
    // Fibonacci hashing spreads consecutive ids over the whole table.
    size_t home(qint64 key) const { return size_t((quint64(key) * 0x9E3779B97F4A7C15ull) >> 32) & mask_; }

    std::vector<Slot> slots_;
    size_t mask_ = 0;
};

// For each id the position of its last copy in the list.
class LastCopies
{
public:
    explicit LastCopies(qsizetype capacityNeeded) : byNumber_(capacityNeeded) {}

    qsizetype find(const PersonId &id) const
    {
        return id.number ? byNumber_.value(*id.number) : byText_.value(id.text, -1);
    }
    // Makes position the id's last copy; answers the copy before it, or -1.
    qsizetype record(const PersonId &id, qsizetype position)
    {
        if (id.number)
            return byNumber_.exchange(*id.number, position);
        const auto slot = byText_.find(id.text);
        if (slot == byText_.end()) {
            byText_.insert(id.text, position);
            return -1;
        }
        return std::exchange(slot.value(), position);
    }

private:
    PositionsByNumber byNumber_;
    QHash<QString, qsizetype> byText_;
};

// A row needs a person: null, numbers, lists and objects without an id are no one.
bool isPerson(const QJsonObject &entry)
{
    const QJsonValue id = entry.value(QLatin1String("id"));
    return !id.isUndefined() && !id.isNull();
}

// One entry per id, where its first copy stands, holding its last copy.
QList<QJsonObject> onePerId(const QList<QJsonObject> &received)
{
    QList<QJsonObject> people;
    people.reserve(received.size());
    LastCopies placed(received.size());
    for (const QJsonObject &person : received) {
        if (!isPerson(person))
            continue;
        const PersonId id = personId(person);
        const qsizetype at = placed.find(id);
        if (at >= 0) {
            people[at] = person;
        } else {
            placed.record(id, people.size());
            people.append(person);
        }
    }
    return people;
}

} // namespace

void merge(QList<QJsonObject> &listed, const QList<QJsonObject> &received)
{
    // Each received id is applied once, so every listed copy is written at most once per merge.
    const QList<QJsonObject> people = onePerId(received);
    if (listed.isEmpty()) {
        listed = people;
        return;
    }
    // Each copy links to the copy of the same id before it.
    LastCopies lastCopy(listed.size() + people.size());
    std::vector<qsizetype> previousCopy;
    previousCopy.reserve(size_t(listed.size() + people.size()));
    for (qsizetype i = 0; i < listed.size(); ++i)
        previousCopy.push_back(lastCopy.record(personId(listed.at(i)), i));

    for (const QJsonObject &person : people) {
        const PersonId id = personId(person);
        const qsizetype found = lastCopy.find(id);
        if (found < 0) {
            listed.append(person);
            continue;
        }
        for (qsizetype at = found; at >= 0; at = previousCopy[size_t(at)])
            listed[at] = person;
    }
}

} // namespace NearbyMerge
