// The main frame's push connection across outages of a real loopback server:
// it is made again until it is made, with waits that grow while the server
// stays away, and each new connection is greeted and kept alive. Every wait
// and outage is a fiftieth of the program's own (the waits up to 0.6 s plus
// a fifth instead of 30 s), so that this takes seconds, not two minutes; how
// long a connection lived, which decides whether the waits start over, the
// session reads from a clock that the test moves by hand.

#include "FixtureServer.h"
#include "LogRecorder.h"
#include "PushTestServer.h"
#include "ServerSteps.h"
#include "TestMain.h"
#include "TestTimings.h"
#include "Wait.h"

#include "app/ZintarApp.h"
#include "mainframe/AppShell.h"
#include "net/PushSession.h"
#include "net/PushSocket.h"

#include <QElapsedTimer>

#include <memory>

using namespace ServerSteps;

class ServerOutageTest : public QObject
{
    Q_OBJECT

    // The program's intervals, and the outages, divided by this.
    static constexpr int kScale = 50;
    // What a timer may be late by on a busy machine.
    static constexpr int kLateMs = 1500;

    FixtureServer m_pages;
    // Made once the test runs: the test library installs its own handler first.
    std::unique_ptr<LogRecorder> m_log;
    // The push session's clock, in the program's own time.
    qint64 m_nowMs = 0;

private Q_SLOTS:
    void initTestCase()
    {
        m_pages.ServeTheProgram();
        m_log = std::make_unique<LogRecorder>("zintar.net");
        Intervals intervals = TestTimings::QuickStart();
        intervals.push.keepAliveMs /= kScale;
        intervals.push.reconnect.firstMs /= kScale;
        intervals.push.reconnect.longestMs /= kScale;
        theApp().Context().SetTimings(intervals);
        theApp().CreateMainFrame();
        ZTRY_COMPARE_WITH_TIMEOUT(Main()->Frames().size(), size_t(1), 5000);
        Main()->Push()->SetClock([this] { return m_nowMs; });
    }

    void cleanupTestCase() { m_log.reset(); }

    // A server restarted after 40 s, later twice after 25 s (a fiftieth of
    // each here): the program keeps trying with growing waits (a few
    // attempts, not a stream of them), is back within the longest wait once
    // the server is, and greets and keeps alive every new connection. The
    // waits start over only after a connection that lived a minute.
    void outagesOf40And25SecondsAreBridged()
    {
        auto pServer = std::make_unique<PushTestServer>();
        const quint16 nPort = pServer->Port();
        NameServer(nPort, 9);
        ZTRY_COMPARE(pServer->Received(0), Greeting(9));

        struct Outage
        {
            // How long the connection before it had lived, on the session's clock.
            int nLivedSeconds;
            int nSeconds;
            int nMinTries;
            int nMaxTries;
        };
        // In the program's own time: 40 s after a fresh start, tries at about
        // 1, 3, 7, 15 and 31 s. The first 25 s follow a connection of less
        // than a minute, so the waits stay at their ceiling: one try at most.
        // The second 25 s follow one that lived a minute: the waits start over
        // (tries at about 1, 3, 7 and 15 s, and perhaps 31 s less a fifth).
        const Intervals& intervals = theApp().Context().Timings();
        // The longest wait, a fifth above the ceiling.
        const int nLongestMs = intervals.push.reconnect.longestMs * 6 / 5;
        for (const Outage& outage : {Outage{0, 40, 4, 5}, Outage{30, 25, 0, 1}, Outage{60, 25, 3, 5}}) {
            const int nTriesBefore = Main()->Push()->ConnectAttempts();
            m_nowMs += outage.nLivedSeconds * 1000;
            pServer.reset();
            ZTRY_VERIFY(!Main()->Push()->IsConnected());
            Pause(outage.nSeconds * 1000 / kScale);
            const int nTries = Main()->Push()->ConnectAttempts() - nTriesBefore;
            QVERIFY2(nTries >= outage.nMinTries && nTries <= outage.nMaxTries,
                     qPrintable(QStringLiteral("%1 tries in %2 s after a connection of %3 s").arg(nTries)
                                    .arg(outage.nSeconds / double(kScale)).arg(outage.nLivedSeconds)));

            pServer = std::make_unique<PushTestServer>(nPort);
            QElapsedTimer back;
            back.start();
            ZTRY_COMPARE_WITH_TIMEOUT(pServer->ConnectionCount(), 1, nLongestMs + 2 * kLateMs);
            QVERIFY2(back.elapsed() <= nLongestMs + 500, qPrintable(QString::number(back.elapsed())));
            ZTRY_COMPARE(pServer->Received(0), Greeting(9));
            ZTRY_COMPARE_WITH_TIMEOUT(pServer->Received(0), Greeting(9) + KeepAlive(),
                                      intervals.push.keepAliveMs + kLateMs);
            QVERIFY(Main()->Push()->IsConnected());
        }
        // Told: each loss, the refusals once per outage (the second one may
        // have had no attempt), and each return.
        QCOMPARE(m_log->m_warnings.filter(QStringLiteral(" lost: ")).size(), 3);
        const qsizetype nRefusals =
            m_log->m_warnings.filter(QStringLiteral("cannot connect to 127.0.0.1:%1: connection refused").arg(nPort)).size();
        QVERIFY2(nRefusals == 2 || nRefusals == 3, qPrintable(m_log->m_warnings.join('\n')));
        QCOMPARE(m_log->m_warnings.size(), 3 + nRefusals);
        QCOMPARE(m_log->m_infos.filter(QStringLiteral("connected to 127.0.0.1:%1").arg(nPort)).size(), 3);
    }
};

ZINTAR_TEST_MAIN(ServerOutageTest)
#include "ServerOutageTest.moc"
