#include "home/NearbyMerge.h"

#include "platform/Foundation.h"

#include <QHash>
#include <vector>

namespace NearbyMerge {

QString idOf(const QJsonObject &person)
{
    return platform::describe(person.value(QLatin1String("id")));
}

void merge(QList<QJsonObject> &listed, const QList<QJsonObject> &received)
{
    if (listed.isEmpty()) {
        listed = received;
        return;
    }
    // For each id the position of its last copy; each copy links to the copy before it.
    QHash<QString, qsizetype> lastCopy;
    lastCopy.reserve(listed.size() + received.size());
    std::vector<qsizetype> previousCopy;
    previousCopy.reserve(size_t(listed.size() + received.size()));
    const auto index = [&](const QString &id, qsizetype position) {
        auto slot = lastCopy.find(id);
        if (slot == lastCopy.end()) {
            previousCopy.push_back(-1);
            lastCopy.insert(id, position);
        } else {
            previousCopy.push_back(slot.value());
            slot.value() = position;
        }
    };
    for (qsizetype i = 0; i < listed.size(); ++i)
        index(idOf(listed.at(i)), i);

    for (const QJsonObject &person : received) {
        const QString id = idOf(person);
        const auto found = lastCopy.constFind(id);
        if (found == lastCopy.constEnd()) {
            // A later person of the same list with this id replaces this one, as it would in a scan.
            index(id, listed.size());
            listed.append(person);
            continue;
        }
        for (qsizetype at = found.value(); at >= 0; at = previousCopy[size_t(at)])
            listed[at] = person;
    }
}

} // namespace NearbyMerge
