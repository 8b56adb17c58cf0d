#pragma once
// Shared pieces of the fuzz targets: the fuzzer's bytes as Qt values, fields split out of one
// input, and a check that stops the run (and keeps the input) when a promise is broken.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

namespace fuzz {

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The input as NUL-separated fields, so that seeds stay readable and every field can hold any
// other byte (line breaks included).
inline QList<QByteArray> fields(const uint8_t *data, size_t size)
{
    return bytes(data, size).split('\0');
}

// The JSON document in the input as a value: an object, a list, or undefined when it is no JSON.
inline QJsonValue json(const QByteArray &text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        return QJsonValue(QJsonValue::Undefined);
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

// Every object the input holds at its top level: the object itself, or each object in the list.
inline QList<QJsonObject> objects(const QJsonValue &value)
{
    if (value.isObject())
        return {value.toObject()};
    QList<QJsonObject> out;
    for (const QJsonValue &entry : value.toArray())
        if (entry.isObject())
            out.append(entry.toObject());
    return out;
}

} // namespace fuzz
