#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class Packet;
class ProfileStore;

// The pause of alarms: for a while the user asked for, or while the desktop
// asks programs to keep quiet (do not disturb). While it holds, alarm
// pop-ups, balloons and the pages' notifications are held instead of shown:
// nothing appears and nothing sounds, while the packets themselves go on to
// the pages as always. When it ends, the newest held pop-up and the number
// of everything held are handed on, so that nothing is lost without a word.
// The user's pause is kept in the profile and lasts across a restart.
class AlarmPause : public QObject
{
    Q_OBJECT
public:
    // The wall clock, local time; tests give one they move by hand.
    using Clock = std::function<QDateTime()>;

    explicit AlarmPause(ProfileStore& profile, Clock clock = {}, QObject* parent = nullptr);

    // The user pauses until then (a time in the past ends the pause).
    void PauseUntil(const QDateTime& until);
    // The user's pause ends now.
    void Resume();
    // The desktop's do-not-disturb, on or off.
    void SetDesktopQuiet(bool quiet);

    bool IsHolding() const { return IsUserPaused() || m_desktopQuiet; }
    bool IsUserPaused() const { return m_until.isValid(); }
    bool IsDesktopQuiet() const { return m_desktopQuiet; }
    // The end of the user's pause; invalid when there is none.
    const QDateTime& Until() const { return m_until; }

    // While holding: the pop-up is held (the newest one is kept), and true
    // is answered; otherwise false, and the caller shows it.
    bool HoldPopup(const Packet& packet);
    // The same for a balloon or a page's notification, which are counted.
    bool HoldNotification();

    // The next 08:00 local time after now: the end of "until tomorrow
    // morning", which at 02:00 is the same day's morning.
    static QDateTime NextMorning(const QDateTime& now);

Q_SIGNALS:
    // IsHolding(), IsUserPaused(), IsDesktopQuiet() or Until() changed.
    void Changed();
    // Holding ended. newestPopup: the packet text of the newest pop-up held
    // (empty when none was); heldCount: everything held, pop-ups included.
    void Released(const QString& newestPopup, int heldCount);

private:
    QDateTime Now() const;
    // Runs the transition from wasHolding to what holds now.
    void Settle(bool wasHolding);
    void Store();
    void WaitForEnd();
    void OnEndCheck();

    ProfileStore& m_profile;
    Clock m_clock;
    QDateTime m_until;
    bool m_desktopQuiet = false;
    QString m_newestPopup;
    int m_heldCount = 0;
    // Looks at the clock again at the pause's end, and at least once a
    // minute on the way: a timer does not count the time the machine
    // sleeps, and the clock may be set meanwhile.
    QTimer m_endCheck;
};
