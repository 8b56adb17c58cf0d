#pragma once
// An item of a collection view; reused across reloads like a table row.
#include "platform/ui/CellReusePool.h"
#include "platform/foundation/IndexPath.h"

#include <QString>
#include <QWidget>

namespace platform {

class CollectionViewCell : public QWidget
{
    Q_OBJECT
public:
    explicit CollectionViewCell(const QString &reuseIdentifier = QString(), QWidget *parent = nullptr);

    QString reuseIdentifier() const { return m_reuseIdentifier; }
    // The item the cell shows; invalid while it shows none.
    IndexPath indexPath() const { return m_indexPath; }
    virtual void prepareForReuse() {}

private:
    friend class CollectionView;
    friend class CellReusePool<CollectionViewCell>;
    QString m_reuseIdentifier;
    IndexPath m_indexPath;
};

} // namespace platform
