#pragma once
// A delegate held weakly, as on the phone: when the delegate is a QObject and goes away, the
// holder sees none; any other delegate must be cleared by its owner before it goes.
#include <QObject>
#include <QPointer>

namespace platform {

template <typename Delegate>
class WeakDelegate
{
public:
    WeakDelegate &operator=(Delegate *delegate)
    {
        m_delegate = delegate;
        m_object = dynamic_cast<QObject *>(delegate);
        m_isObject = !m_object.isNull();
        return *this;
    }

    Delegate *get() const { return m_isObject && m_object.isNull() ? nullptr : m_delegate; }

private:
    Delegate *m_delegate = nullptr;
    QPointer<QObject> m_object;
    bool m_isObject = false;
};

} // namespace platform
