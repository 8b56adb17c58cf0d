#pragma once
// The targets of a control or a gesture recognizer, kept as the phone keeps them: adding a target
// that is already there replaces its action instead of adding a second call, so a table row that
// is filled again and again still acts once per tap. A target that is destroyed is dropped.
#include <QObject>
#include <QPointer>
#include <algorithm>
#include <functional>
#include <vector>

namespace platform {

template<typename Sender>
class TargetActions
{
public:
    using Action = std::function<void(Sender *)>;

    void add(QObject *target, Action action)
    {
        Q_ASSERT(target);
        std::erase_if(m_entries, [](const Entry &entry) { return entry.target.isNull(); });
        for (Entry &entry : m_entries) {
            if (entry.target == target) {
                entry.action = std::move(action);
                return;
            }
        }
        m_entries.push_back({target, std::move(action)});
    }

    void remove(QObject *target)
    {
        std::erase_if(m_entries, [target](const Entry &entry) { return entry.target.isNull() || entry.target == target; });
    }

    bool isEmpty() const
    {
        return std::none_of(m_entries.begin(), m_entries.end(), [](const Entry &entry) { return !entry.target.isNull(); });
    }

    void send(Sender *sender) const
    {
        // A copy, and a guard on the sender: an action may change the targets or destroy the sender.
        const std::vector<Entry> entries = m_entries;
        const QPointer<QObject> alive(sender);
        for (const Entry &entry : entries) {
            if (!alive)
                return;
            if (entry.target)
                entry.action(sender);
        }
    }

private:
    struct Entry
    {
        QPointer<QObject> target;
        Action action;
    };
    std::vector<Entry> m_entries;
};

} // namespace platform
