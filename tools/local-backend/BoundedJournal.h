#pragma once
// What the backend received and sent, for tests to read: the newest entries, bounded by count and
// by bytes, so that a backend left running does not keep everything it was ever sent. Over the
// bytes the oldest entries first lose their bodies (where they have one), then go; the newest is
// kept whole whatever its size. A journal that is not kept holds nothing.
//
// An entry type gives journalBytes(), and dropBody() when part of it can go on its own.
#include <QList>

#include <utility>

template <typename Entry>
class BoundedJournal
{
public:
    BoundedJournal(qsizetype maxEntries, qint64 maxBytes) : m_maxEntries(maxEntries), m_maxBytes(maxBytes) {}

    void setKept(bool kept)
    {
        m_kept = kept;
        if (!kept)
            clear();
    }

    // The entry's number: it finds the entry as long as it is kept.
    qint64 append(Entry entry)
    {
        const qint64 number = m_firstNumber + m_entries.size();
        if (!m_kept)
            return number;
        m_bytes += entry.journalBytes();
        m_entries.append(std::move(entry));
        trim();
        return number;
    }

    // Changes the entry of the number, while it is kept.
    template <typename Change>
    void change(qint64 number, Change change)
    {
        const qint64 index = number - m_firstNumber;
        if (index < 0 || index >= m_entries.size())
            return;
        Entry &entry = m_entries[qsizetype(index)];
        m_bytes -= entry.journalBytes();
        change(entry);
        m_bytes += entry.journalBytes();
        trim();
    }

    const QList<Entry> &entries() const { return m_entries; }

    void clear()
    {
        m_firstNumber += m_entries.size();
        m_entries.clear();
        m_bytes = 0;
        m_bodiesDropped = 0;
    }

private:
    void trim()
    {
        while (m_entries.size() > m_maxEntries)
            dropFirst();
        if constexpr (requires(Entry entry) { entry.dropBody(); }) {
            for (; m_bytes > m_maxBytes && m_bodiesDropped + 1 < m_entries.size(); ++m_bodiesDropped) {
                Entry &entry = m_entries[m_bodiesDropped];
                m_bytes -= entry.journalBytes();
                entry.dropBody();
                m_bytes += entry.journalBytes();
            }
        }
        while (m_bytes > m_maxBytes && m_entries.size() > 1)
            dropFirst();
    }

    void dropFirst()
    {
        m_bytes -= m_entries.first().journalBytes();
        m_entries.removeFirst();
        ++m_firstNumber;
        if (m_bodiesDropped > 0)
            --m_bodiesDropped;
    }

    qsizetype m_maxEntries;
    qint64 m_maxBytes;
    bool m_kept = true;
    QList<Entry> m_entries;
    qint64 m_firstNumber = 0;  // the number of m_entries.first()
    qint64 m_bytes = 0;
    qsizetype m_bodiesDropped = 0; // the oldest entries whose bodies are gone
};
