#pragma once

#include "app/Intervals.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

// Whether the user should know that the push connection is down. A gap
// between two attempts is normal and shows nothing; a connection down (lost,
// or never made) for longer than a short while shows on the tray icon, and
// one down for long is told once in a notification, so that nobody waits
// for alarms that cannot come. Fed by the push session's news.
class ConnectionWatch : public QObject
{
    Q_OBJECT
public:
    explicit ConnectionWatch(const Intervals::Push& intervals, QObject* parent = nullptr);

    // From the next outage on.
    void SetIntervals(const Intervals::Push& intervals);

    // The session planned its next attempt, delayMs from now: the
    // connection is down (or still down).
    void OnAttemptPlanned(int delayMs);
    // A connection was made.
    void OnConnected();

    // Down for long enough to be shown.
    bool IsShownDown() const { return m_shown; }
    // When the next attempt comes (local time); meaningful while down.
    const QDateTime& NextAttempt() const { return m_nextAttempt; }

Q_SIGNALS:
    // IsShownDown() or NextAttempt() changed while shown.
    void StateChanged();
    // Down for long: said once per outage.
    void DownForLong();
    // Connected again after DownForLong().
    void BackAfterLong();

private:
    void OnShowDue();
    void OnNotifyDue();

    Intervals::Push m_intervals;
    bool m_down = false;
    bool m_shown = false;
    bool m_notified = false;
    QDateTime m_nextAttempt;
    // One-shots, from the start of an outage.
    QTimer m_showDue;
    QTimer m_notifyDue;
};
