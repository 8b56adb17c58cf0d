#pragma once
// The position of a row in a table (section, row) or of an item in a collection (section, item).
#include <QByteArray>
#include <QDebug>

namespace platform {

struct IndexPath
{
    int section = -1;
    int row = -1;

    static IndexPath forRow(int row, int section = 0) { return IndexPath{section, row}; }
    static IndexPath forItem(int item, int section = 0) { return IndexPath{section, item}; }

    int item() const { return row; }
    bool isValid() const { return section >= 0 && row >= 0; }

    friend bool operator==(const IndexPath &, const IndexPath &) = default;
};

inline QDebug operator<<(QDebug debug, const IndexPath &indexPath)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "IndexPath(" << indexPath.section << ", " << indexPath.row << ')';
    return debug;
}

// Readable failures in test comparisons.
inline char *toString(const IndexPath &indexPath)
{
    return qstrdup(QByteArray("IndexPath(" + QByteArray::number(indexPath.section) + ", "
                              + QByteArray::number(indexPath.row) + ")")
                       .constData());
}

} // namespace platform
