#pragma once

#include <QBasicTimer>

#include <map>

class QObject;
class QTimerEvent;

// The numbered timers of one window. Each IDT_ number keeps its meaning and
// maps to a QBasicTimer of the owner, so a window's timer handler still reads
// as OnTimer(nIDEvent) while Qt does the waking.
class CWindowTimers
{
public:
    explicit CWindowTimers(QObject* pOwner);

    // Starts the timer, or restarts it with the new period.
    void SetTimer(int nIDEvent, int nElapseMs);
    void KillTimer(int nIDEvent);
    bool IsActive(int nIDEvent) const;
    // The IDT_ number of the timer that fired, or 0 when it is not one of ours.
    int IdOf(const QTimerEvent* pEvent) const;

private:
    QObject* m_pOwner;
    std::map<int, QBasicTimer> m_timers;
};
