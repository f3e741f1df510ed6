#include "mainframe/ConnectionWatch.h"

ConnectionWatch::ConnectionWatch(const Intervals::Push& intervals, QObject* parent)
    : QObject(parent)
    , m_intervals(intervals)
{
    m_showDue.setSingleShot(true);
    m_notifyDue.setSingleShot(true);
    connect(&m_showDue, &QTimer::timeout, this, &ConnectionWatch::OnShowDue);
    connect(&m_notifyDue, &QTimer::timeout, this, &ConnectionWatch::OnNotifyDue);
}

void ConnectionWatch::SetIntervals(const Intervals::Push& intervals)
{
    m_intervals = intervals;
}

void ConnectionWatch::OnAttemptPlanned(int delayMs)
{
    m_nextAttempt = QDateTime::currentDateTime().addMSecs(delayMs);
    if (!m_down) {
        // The outage counts from its first failure, not from each attempt.
        m_down = true;
        m_showDue.start(m_intervals.downShownMs);
        m_notifyDue.start(m_intervals.downNotifiedMs);
    } else if (m_shown) {
        Q_EMIT StateChanged();
    }
}

void ConnectionWatch::OnConnected()
{
    if (!m_down)
        return;
    const bool wasShown = m_shown;
    const bool wasNotified = m_notified;
    m_down = m_shown = m_notified = false;
    m_showDue.stop();
    m_notifyDue.stop();
    if (wasShown)
        Q_EMIT StateChanged();
    if (wasNotified)
        Q_EMIT BackAfterLong();
}

void ConnectionWatch::OnShowDue()
{
    m_shown = true;
    Q_EMIT StateChanged();
}

void ConnectionWatch::OnNotifyDue()
{
    m_notified = true;
    Q_EMIT DownForLong();
}
