#include "CopyDataGate.h"

#include <QCoreApplication>
#include <QMetaObject>

void KyCopyDataGate::Release()
{
    m_bHeld = false;
    // Through the event loop, not from here: the caller is in the middle of its own work.
    for (; !m_waiting.empty(); m_waiting.pop_front())
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(m_waiting.front()), Qt::QueuedConnection);
}

void KyCopyDataGate::Run(std::function<void()> task)
{
    if (m_bHeld)
        m_waiting.push_back(std::move(task));
    else
        task();
}
