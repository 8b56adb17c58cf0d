/*
 * Keeps the ticked ids twice, as a list that holds tick order and a set for lookup, and every tick
 * method changes both so they hold the same ids. Open delete buttons are a separate set that no
 * tick method touches.
 */
#include "connections/ConnectionSelection.h"

bool ConnectionSelection::toggle(const QString &id)
{
    // remove is true only when the id was there, so this one lookup decides between untick and
    // tick.
    if (m_selectedSet.remove(id)) {
        m_selected.removeOne(id);
        return false;
    }
    m_selectedSet.insert(id);
    m_selected.append(id);
    return true;
}

void ConnectionSelection::selectAll(const QStringList &shownIds)
{
    m_selected.clear();
    m_selectedSet.clear();
    m_selected.reserve(shownIds.size());
    m_selectedSet.reserve(shownIds.size());
    for (const QString &id : shownIds) {
        // Comparing sizes drops repeats: shownIds a, b, a leave the list as a, b.
        const qsizetype before = m_selectedSet.size();
        m_selectedSet.insert(id);
        if (m_selectedSet.size() != before)
            m_selected.append(id);
    }
}

void ConnectionSelection::clear()
{
    m_selected.clear();
    m_selectedSet.clear();
}

void ConnectionSelection::keepOnly(const QSet<QString> &presentIds)
{
    if (m_selected.isEmpty())
        return;
    m_selected.removeIf([&](const QString &id) { return !presentIds.contains(id); });
    m_selectedSet.intersect(presentIds);
}

bool ConnectionSelection::setOpen(const QString &id, bool open)
{
    // Returns false without changing anything when the state already matches.
    if (m_open.contains(id) == open)
        return false;
    if (open)
        m_open.insert(id);
    else
        m_open.remove(id);
    return true;
}
