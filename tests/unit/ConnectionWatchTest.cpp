// When the push connection's outage is shown and told: not for a short gap,
// shown after a while with the next attempt's time, told once when long,
// and its end told only after it was.

#include "mainframe/ConnectionWatch.h"

#include <QSignalSpy>
#include <QTest>

namespace {

Intervals::Push Short()
{
    Intervals::Push intervals;
    intervals.downShownMs = 200;
    intervals.downNotifiedMs = 600;
    return intervals;
}

} // namespace

class ConnectionWatchTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shortGapShowsNothing()
    {
        Intervals::Push intervals;
        intervals.downShownMs = 1000;
        intervals.downNotifiedMs = 1500;
        ConnectionWatch watch(intervals);
        QSignalSpy state(&watch, &ConnectionWatch::StateChanged);
        QSignalSpy down(&watch, &ConnectionWatch::DownForLong);
        // Two failed attempts, the loop running between them, then a
        // connection: well within the wait before an outage shows.
        watch.OnAttemptPlanned(100);
        QTest::qWait(100);
        watch.OnAttemptPlanned(100);
        QTest::qWait(100);
        watch.OnConnected();
        // Past both waits of an outage that had gone on.
        QTest::qWait(2000);
        QCOMPARE(state.count(), 0);
        QCOMPARE(down.count(), 0);
        QVERIFY(!watch.IsShownDown());
    }

    // The outage counts from its first failure: attempts that fail later
    // do not push the showing back, nor tell it again.
    void longOutageIsShownAndToldOnce()
    {
        ConnectionWatch watch(Short());
        QSignalSpy state(&watch, &ConnectionWatch::StateChanged);
        QSignalSpy down(&watch, &ConnectionWatch::DownForLong);
        QSignalSpy back(&watch, &ConnectionWatch::BackAfterLong);
        QTimer attempts;
        attempts.callOnTimeout([&] { watch.OnAttemptPlanned(50); });
        watch.OnAttemptPlanned(50);
        attempts.start(50);

        QTRY_VERIFY_WITH_TIMEOUT(watch.IsShownDown(), 5000);
        watch.OnAttemptPlanned(30000);
        const qint64 nAhead = QDateTime::currentDateTime().msecsTo(watch.NextAttempt());
        QVERIFY2(nAhead > 25000 && nAhead <= 30000, qPrintable(QString::number(nAhead)));
        QTRY_COMPARE_WITH_TIMEOUT(down.count(), 1, 5000);
        QTest::qWait(1200);
        QCOMPARE(down.count(), 1);
        QCOMPARE(back.count(), 0);

        attempts.stop();
        const qsizetype nStates = state.count();
        watch.OnConnected();
        QVERIFY(!watch.IsShownDown());
        QCOMPARE(state.count(), nStates + 1);
        QCOMPARE(back.count(), 1);

        // A new outage is a new one: shown and told again.
        watch.OnAttemptPlanned(50);
        QTRY_COMPARE_WITH_TIMEOUT(down.count(), 2, 5000);
    }

    // Shown but back before it was told: the icon returns, nothing is told.
    void backBeforeToldTellsNothing()
    {
        ConnectionWatch watch(Short());
        QSignalSpy down(&watch, &ConnectionWatch::DownForLong);
        QSignalSpy back(&watch, &ConnectionWatch::BackAfterLong);
        watch.OnAttemptPlanned(50);
        QTRY_VERIFY_WITH_TIMEOUT(watch.IsShownDown(), 5000);
        watch.OnConnected();
        QVERIFY(!watch.IsShownDown());
        QTest::qWait(700);
        QCOMPARE(down.count(), 0);
        QCOMPARE(back.count(), 0);
    }
};

QTEST_GUILESS_MAIN(ConnectionWatchTest)
#include "ConnectionWatchTest.moc"
