// The pause of alarms: when "until tomorrow morning" ends, what is held and
// what is handed back when the pause ends (by the user, by the clock, or by
// the desktop's do-not-disturb), and the pause kept across a restart.

#include "app/ProfileStore.h"
#include "mainframe/AlarmPause.h"
#include "packet/Packet.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

Packet Popup(const QString& strTitle)
{
    return Packet(QStringLiteral("<PKT><GBN>9000</GBN><CMD>22</CMD><DLGTIT>%1</DLGTIT></PKT>").arg(strTitle));
}

} // namespace

class AlarmPauseTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_config;
    ProfileStore m_profile;
    QDateTime m_now = QDateTime(QDate(2027, 1, 3), QTime(15, 0));

    AlarmPause::Clock Clock()
    {
        return [this] { return m_now; };
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Before the first settings file is opened: Qt takes the folder once.
        QVERIFY(m_config.isValid());
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    }

    void init()
    {
        m_profile.WriteString(QStringLiteral("PAUSE"), QStringLiteral("UNTIL"), QString());
    }

    // The coming 08:00: the same day's before it, the next day's from it on.
    void nextMorning_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("morning");
        const QDate day(2027, 1, 3);
        const QDateTime todays(day, QTime(8, 0));
        const QDateTime tomorrows(day.addDays(1), QTime(8, 0));
        QTest::newRow("after midnight") << QDateTime(day, QTime(0, 0)) << todays;
        QTest::newRow("small hours") << QDateTime(day, QTime(2, 30)) << todays;
        QTest::newRow("just before") << QDateTime(day, QTime(7, 59, 59)) << todays;
        QTest::newRow("at eight") << QDateTime(day, QTime(8, 0)) << tomorrows;
        QTest::newRow("afternoon") << QDateTime(day, QTime(15, 0)) << tomorrows;
        QTest::newRow("late evening") << QDateTime(day, QTime(23, 59)) << tomorrows;
        QTest::newRow("end of the year") << QDateTime(QDate(2027, 12, 31), QTime(22, 0))
                                         << QDateTime(QDate(2028, 1, 1), QTime(8, 0));
    }

    void nextMorning()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, morning);
        QCOMPARE(AlarmPause::NextMorning(now), morning);
    }

    // Held while paused; resumed, the newest pop-up comes back with the
    // count of everything held, once; then nothing is held any more.
    void resumeHandsBackTheNewestAndTheCount()
    {
        AlarmPause pause(m_profile, Clock());
        QVERIFY(!pause.HoldPopup(Popup(QStringLiteral("before"))));
        QVERIFY(!pause.HoldNotification());

        QSignalSpy released(&pause, &AlarmPause::Released);
        pause.PauseUntil(m_now.addSecs(3600));
        QVERIFY(pause.IsHolding());
        QVERIFY(pause.HoldPopup(Popup(QStringLiteral("first"))));
        QVERIFY(pause.HoldNotification());
        QVERIFY(pause.HoldPopup(Popup(QStringLiteral("newest"))));
        QVERIFY(pause.HoldNotification());
        QCOMPARE(released.count(), 0);

        pause.Resume();
        QCOMPARE(released.count(), 1);
        QCOMPARE(Packet(released.at(0).at(0).toString()).GetTag(QStringLiteral("DLGTIT"), QString()),
                 QStringLiteral("newest"));
        QCOMPARE(released.at(0).at(1).toInt(), 4);
        QVERIFY(!pause.IsHolding());
        QVERIFY(!pause.HoldPopup(Popup(QStringLiteral("after"))));

        // The next pause starts with nothing held.
        pause.PauseUntil(m_now.addSecs(60));
        QVERIFY(pause.HoldNotification());
        pause.Resume();
        QCOMPARE(released.count(), 2);
        QCOMPARE(released.at(1).at(0).toString(), QString());
        QCOMPARE(released.at(1).at(1).toInt(), 1);
    }

    // The user's pause and the desktop's do-not-disturb each hold; what was
    // held comes back only once neither does, whichever ends last.
    void holdsWhileEitherHolds_data()
    {
        QTest::addColumn<bool>("userEndsLast");
        QTest::newRow("the desktop's ends first") << true;
        QTest::newRow("the user's ends first") << false;
    }

    void holdsWhileEitherHolds()
    {
        QFETCH(bool, userEndsLast);
        AlarmPause pause(m_profile, Clock());
        QSignalSpy released(&pause, &AlarmPause::Released);
        pause.SetDesktopQuiet(true);
        pause.PauseUntil(m_now.addSecs(3600));
        QVERIFY(pause.HoldPopup(Popup(QStringLiteral("held"))));
        if (userEndsLast)
            pause.SetDesktopQuiet(false);
        else
            pause.Resume();
        QVERIFY(pause.IsHolding());
        QVERIFY(pause.HoldNotification());
        QCOMPARE(released.count(), 0);
        if (userEndsLast)
            pause.Resume();
        else
            pause.SetDesktopQuiet(false);
        QCOMPARE(released.count(), 1);
        QCOMPARE(released.at(0).at(1).toInt(), 2);
    }

    // A pause that ends while the program runs ends by itself.
    void pauseEndsWhenItsTimeComes()
    {
        AlarmPause pause(m_profile);
        QSignalSpy released(&pause, &AlarmPause::Released);
        pause.PauseUntil(QDateTime::currentDateTime().addMSecs(300));
        QVERIFY(pause.HoldNotification());
        QTRY_COMPARE_WITH_TIMEOUT(released.count(), 1, 10000);
        QVERIFY(!pause.IsHolding());
        QCOMPARE(m_profile.ReadString(QStringLiteral("PAUSE"), QStringLiteral("UNTIL"), QStringLiteral("x")), QString());
    }

    // Kept in the profile: a program started again is paused until the
    // same instant; one started after the end, or given a time in the past,
    // is not paused.
    void pauseIsKeptAcrossARestart()
    {
        const QDateTime until = m_now.addSecs(3600).addMSecs(123);
        {
            AlarmPause pause(m_profile, Clock());
            pause.PauseUntil(until);
        }
        {
            AlarmPause again(m_profile, Clock());
            QVERIFY(again.IsUserPaused());
            QCOMPARE(again.Until(), until);
        }
        m_now = until.addSecs(1);
        {
            AlarmPause later(m_profile, Clock());
            QVERIFY(!later.IsHolding());
        }
        QCOMPARE(m_profile.ReadString(QStringLiteral("PAUSE"), QStringLiteral("UNTIL"), QStringLiteral("x")), QString());

        AlarmPause pause(m_profile, Clock());
        pause.PauseUntil(m_now.addSecs(-60));
        QVERIFY(!pause.IsHolding());
        m_profile.WriteString(QStringLiteral("PAUSE"), QStringLiteral("UNTIL"), QStringLiteral("not a time"));
        AlarmPause damaged(m_profile, Clock());
        QVERIFY(!damaged.IsHolding());
    }
};

QTEST_GUILESS_MAIN(AlarmPauseTest)
#include "AlarmPauseTest.moc"
