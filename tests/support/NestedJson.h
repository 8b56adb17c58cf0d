#pragma once
// Hostile JSON for the bounds tests: lists nested inside each other.
#include <QByteArray>
#include <QString>

namespace nestedjson {

// `levels` lists, one inside the other, each holding a text of `padding` characters first:
// 300 levels of 120 characters make about 40 KB.
inline QByteArray lists(int levels, int padding = 120)
{
    const QByteArray item = '"' + QByteArray(padding, 'x') + "\",";
    QByteArray text;
    for (int level = 0; level < levels; ++level)
        text += '[' + item;
    text += "0";
    text += QByteArray(levels, ']');
    return text;
}

} // namespace nestedjson
