#pragma once
// Who is ticked and whose delete button is open on a connection list. Both belong to people
// (their connection ids), not to row numbers, so a search, a fresh list or a clear never moves a
// tick onto someone else, and a delete sends exactly the ids that were ticked, in the order
// they were ticked.
#include <QSet>
#include <QString>
#include <QStringList>

class ConnectionSelection
{
public:
    // Ticks the id when it is not ticked, else unticks it; true when it is ticked now.
    bool toggle(const QString &id);
    // The ticks become exactly the given ids (the rows shown), in their order, each once:
    // people the search hides are no longer ticked.
    void selectAll(const QStringList &shownIds);
    // No one is ticked (open delete buttons stay as they are).
    void clear();
    // A fresh list: the ticks of people no longer in it go.
    void keepOnly(const QSet<QString> &presentIds);

    bool isSelected(const QString &id) const { return m_selectedSet.contains(id); }
    qsizetype count() const { return m_selected.size(); }
    bool isEmpty() const { return m_selected.isEmpty(); }
    // The ticked ids in the order ticked.
    const QStringList &ids() const { return m_selected; }

    // Opens or closes the id's delete button; false when it already was so.
    bool setOpen(const QString &id, bool open);
    bool isOpen(const QString &id) const { return m_open.contains(id); }
    void closeAll() { m_open.clear(); }

private:
    QStringList m_selected;
    QSet<QString> m_selectedSet;
    QSet<QString> m_open;
};
