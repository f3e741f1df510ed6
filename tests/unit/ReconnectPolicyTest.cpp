// When the program tries the push server again: the waits between attempts,
// their spread, and when they start over.

#include "net/ReconnectPolicy.h"

#include <QTest>

#include <algorithm>

namespace {

// The waits of a policy whose random source always answers the same.
QList<int> Delays(double dRandom, int nCount, const Intervals::Reconnect& intervals = {})
{
    ReconnectPolicy policy(intervals, [dRandom] { return dRandom; });
    QList<int> delays;
    for (int i = 0; i < nCount; ++i)
        delays.append(policy.NextDelay());
    return delays;
}

} // namespace

class ReconnectPolicyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // 1 s, doubled each time, never more than 30 s; the random part moves
    // each wait by at most a fifth either way.
    void waitsDoubleUpToTheCeiling_data()
    {
        QTest::addColumn<double>("random");
        QTest::addColumn<QList<int>>("delays");
        QTest::newRow("middle") << 0.5 << QList<int>{1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000};
        QTest::newRow("lowest") << 0.0 << QList<int>{800, 1600, 3200, 6400, 12800, 24000, 24000, 24000};
        QTest::newRow("highest") << 0.999999 << QList<int>{1200, 2400, 4800, 9600, 19200, 36000, 36000, 36000};
    }

    void waitsDoubleUpToTheCeiling()
    {
        QFETCH(double, random);
        QFETCH(QList<int>, delays);
        QCOMPARE(Delays(random, int(delays.size())), delays);
    }

    // With the system's generator the waits of many clients spread over the
    // whole band and stay inside it.
    void waitsAreSpreadAtRandom()
    {
        QList<int> first;
        QList<int> capped;
        for (int nClient = 0; nClient < 500; ++nClient) {
            ReconnectPolicy policy;
            first.append(policy.NextDelay());
            for (int i = 0; i < 6; ++i)
                policy.NextDelay();
            capped.append(policy.NextDelay());
        }
        for (const auto& [delays, nBase] : {std::pair{first, 1000}, std::pair{capped, 30000}}) {
            const auto [pMin, pMax] = std::minmax_element(delays.begin(), delays.end());
            QVERIFY2(*pMin >= nBase * 0.8 && *pMax <= nBase * 1.2,
                     qPrintable(QStringLiteral("%1 .. %2").arg(*pMin).arg(*pMax)));
            // Both ends of the band are reached, not one value for all.
            QVERIFY2(*pMin < nBase * 0.85 && *pMax > nBase * 1.15,
                     qPrintable(QStringLiteral("%1 .. %2").arg(*pMin).arg(*pMax)));
        }
    }

    // Only a connection that lived a minute starts the waits over: a server
    // that takes every connection and drops it at once is tried ever less often.
    void healthyConnectionStartsTheWaitsOver_data()
    {
        QTest::addColumn<int>("livedMs");
        QTest::addColumn<int>("nextDelay");
        QTest::newRow("dropped at once") << 0 << 8000;
        QTest::newRow("just short of a minute") << 59999 << 8000;
        QTest::newRow("a minute") << 60000 << 1000;
        QTest::newRow("an hour") << 3600000 << 1000;
    }

    void healthyConnectionStartsTheWaitsOver()
    {
        QFETCH(int, livedMs);
        QFETCH(int, nextDelay);
        ReconnectPolicy policy({}, [] { return 0.5; });
        for (int i = 0; i < 3; ++i)
            policy.NextDelay();
        const qint64 nConnectedAt = 5000000;
        policy.OnConnected(nConnectedAt);
        QCOMPARE(policy.OnLost(nConnectedAt + livedMs), nextDelay == 1000);
        QCOMPARE(policy.NextDelay(), nextDelay);
        // A failed attempt (no connection made) never starts them over.
        QVERIFY(!policy.OnLost(nConnectedAt + livedMs + 3600000));
        QCOMPARE(policy.NextDelay(), nextDelay * 2);
    }

    void resetAndOtherIntervals()
    {
        Intervals::Reconnect intervals;
        intervals.firstMs = 10;
        intervals.longestMs = 50;
        intervals.spread = 0;
        QCOMPARE(Delays(0.9, 5, intervals), (QList<int>{10, 20, 40, 50, 50}));
        ReconnectPolicy policy(intervals);
        policy.NextDelay();
        policy.NextDelay();
        policy.Reset();
        QCOMPARE(policy.NextDelay(), 10);
    }
};

QTEST_APPLESS_MAIN(ReconnectPolicyTest)

#include "ReconnectPolicyTest.moc"
