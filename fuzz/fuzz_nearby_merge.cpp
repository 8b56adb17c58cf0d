// The nearby merge: the people listed and a received "near_by_customer" list, two JSON lists
// separated by a NUL byte, merged as the home screen merges them. A slow merge fails the run
// through the fuzzer's time limit.
#include "FuzzSupport.h"

#include "home/NearbyMerge.h"

#include <QSet>

namespace {
// The list as the home screen reads it from the message.
QList<QJsonObject> people(const QByteArray &text)
{
    QList<QJsonObject> list;
    for (const QJsonValue &person : fuzz::json(text).toArray())
        list.append(person.toObject());
    return list;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts = fuzz::fields(data, size);
    QList<QJsonObject> listed = people(parts.value(0));
    const QList<QJsonObject> received = people(parts.value(1));
    NearbyMerge::merge(listed, received);
    const qsizetype merged = listed.size();
    NearbyMerge::merge(listed, received);
    FUZZ_CHECK(listed.size() == merged); // a repeated message adds nobody

    // Everybody received with a text or number id is listed afterwards.
    QSet<QString> listedIds;
    for (const QJsonObject &person : std::as_const(listed))
        listedIds.insert(NearbyMerge::idOf(person));
    for (const QJsonObject &person : received)
        if (const QJsonValue id = person.value(QLatin1String("id")); id.isString() || id.isDouble())
            FUZZ_CHECK(listedIds.contains(NearbyMerge::idOf(person)));
    return 0;
}
