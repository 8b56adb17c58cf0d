#pragma once
// The free cells of a table or collection, by reuse identifier, and the nibs (cell factories)
// registered for the identifiers. Free cells stay children of their view, so nothing is leaked.
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

namespace platform {

template<typename Cell>
class CellReusePool
{
public:
    using Factory = std::function<Cell *()>;

    void registerNib(const QString &identifier, Factory factory) { m_nibs.insert(identifier, std::move(factory)); }

    // A free cell with the identifier, made ready for reuse; else a new cell from the nib
    // registered for it; else nullptr.
    Cell *dequeue(const QString &identifier)
    {
        QList<QPointer<Cell>> &free = m_free[identifier];
        while (!free.isEmpty()) {
            QPointer<Cell> cell = free.takeLast();
            if (cell) {
                cell->prepareForReuse();
                return cell;
            }
        }
        const auto nib = m_nibs.constFind(identifier);
        if (nib == m_nibs.constEnd())
            return nullptr;
        Cell *cell = (*nib)();
        if (cell)
            cell->m_reuseIdentifier = identifier;
        return cell;
    }

    // Takes a cell that leaves the screen; it stays shown until hideFree() so that a cell reused
    // at once for the next row is only moved. Cells without identifier are not reused.
    void enqueue(Cell *cell)
    {
        if (cell->reuseIdentifier().isEmpty()) {
            cell->hide();
            cell->deleteLater();
            return;
        }
        m_free[cell->reuseIdentifier()].append(cell);
    }

    // Forgets a cell that a data source handed out again without dequeuing it.
    void take(Cell *cell)
    {
        auto it = m_free.find(cell->reuseIdentifier());
        if (it != m_free.end())
            it->removeAll(cell);
    }

    void hideFree()
    {
        for (const QList<QPointer<Cell>> &free : std::as_const(m_free))
            for (const QPointer<Cell> &cell : free)
                if (cell && !cell->isHidden())
                    cell->hide();
    }

    int freeCount(const QString &identifier) const { return m_free.value(identifier).size(); }

private:
    QHash<QString, Factory> m_nibs;
    QHash<QString, QList<QPointer<Cell>>> m_free;
};

} // namespace platform
