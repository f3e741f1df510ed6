#include "platform/WindowTimers.h"

#include <QTimerEvent>

CWindowTimers::CWindowTimers(QObject* pOwner)
    : m_pOwner(pOwner)
{
}

void CWindowTimers::SetTimer(int nIDEvent, int nElapseMs)
{
    // Short periods want precise pacing; coarse timers may be batched by Qt.
    const Qt::TimerType type = nElapseMs < 1000 ? Qt::PreciseTimer : Qt::CoarseTimer;
    m_timers[nIDEvent].start(nElapseMs, type, m_pOwner);
}

void CWindowTimers::KillTimer(int nIDEvent)
{
    auto it = m_timers.find(nIDEvent);
    if (it != m_timers.end())
        it->second.stop();
}

bool CWindowTimers::IsActive(int nIDEvent) const
{
    auto it = m_timers.find(nIDEvent);
    return it != m_timers.end() && it->second.isActive();
}

int CWindowTimers::IdOf(const QTimerEvent* pEvent) const
{
    for (const auto& [nId, timer] : m_timers) {
        if (timer.isActive() && timer.timerId() == pEvent->timerId())
            return nId;
    }
    return 0;
}
