// The main frame's push connection against real loopback servers that
// refuse, reset every connection or stop reading: it is made again until it
// is made, without costing the processor, and each failure is told once.

#include "FixtureServer.h"
#include "LogRecorder.h"
#include "PageScript.h"
#include "PushTestServer.h"
#include "ServerSteps.h"
#include "TestMain.h"
#include "TestTimings.h"
#include "Wait.h"

#include "app/ZintarApp.h"
#include "browser/PageWindow.h"
#include "browser/PageWindowView.h"
#include "mainframe/AppShell.h"
#include "net/PushSession.h"
#include "net/PushSocket.h"
#include "packet/Packet.h"
#include "web/BrowserView.h"

#include <QElapsedTimer>

#include <memory>
#include <QEventLoop>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <thread>

using namespace ServerSteps;

namespace {


// A window's page, once it has loaded.
QWebEnginePage* LoadedPage(PageWindow* pFrame)
{
    const bool bLoaded = WaitFor([&] { return pFrame->View()->Browser() && !pFrame->View()->Browser()->IsLoading(); }, 15000);
    return bLoaded ? pFrame->View()->Browser()->page() : nullptr;
}

// What the page's JSRecv() has been handed so far.
QStringList Received(QWebEnginePage* pPage)
{
    return RunAndWait(pPage, QStringLiteral("window.received")).toStringList();
}

qint64 ThreadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The CPU share is measured over waits with a coarse check, so that the
// waiting itself costs next to no processor time on this thread.
constexpr int kCoarseCheckMs = 200;

// A server on its own thread that takes each connection, waits for the
// client's first bytes and resets it (RST), a given number of times, then
// stops listening.
class ResettingServer
{
public:
    explicit ResettingServer(int nResets)
    {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        const int nOne = 1;
        setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &nOne, sizeof nOne);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t nLength = sizeof address;
        if (bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(m_fd, 16) != 0
            || getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &nLength) != 0)
            qFatal("resetting server: no loopback port");
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this, nResets] { Run(nResets); });
    }
    ~ResettingServer()
    {
        m_stop = true;
        m_thread.join();
    }
    quint16 Port() const { return m_port; }
    int Resets() const { return m_resets; }
    bool Listening() const { return !m_done; }

private:
    void Run(int nResets)
    {
        while (m_resets < nResets && !m_stop) {
            pollfd waiting{m_fd, POLLIN, 0};
            if (poll(&waiting, 1, 100) <= 0)
                continue;
            const int nClient = accept(m_fd, nullptr, nullptr);
            if (nClient < 0)
                continue;
            // A reset before the client has seen its connection made would
            // have its socket layer start the connection over by itself.
            pollfd greeting{nClient, POLLIN, 0};
            poll(&greeting, 1, 1000);
            const linger reset{1, 0};
            setsockopt(nClient, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            close(nClient);
            ++m_resets;
        }
        close(m_fd);
        m_done = true;
    }

    int m_fd = -1;
    quint16 m_port = 0;
    std::atomic<int> m_resets{0};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

} // namespace

class ServerConnectionTest : public QObject
{
    Q_OBJECT

    FixtureServer m_pages;
    // Made once the test runs: the test library installs its own handler first.
    std::unique_ptr<LogRecorder> m_log;

private Q_SLOTS:
    void initTestCase()
    {
        m_pages.ServeTheProgram();
        m_log = std::make_unique<LogRecorder>("zintar.net");
    }

    void cleanupTestCase() { m_log.reset(); }

    void init()
    {
        theApp().Context().SetTimings(TestTimings::QuickStart());
        theApp().CreateMainFrame();
        ZTRY_COMPARE_WITH_TIMEOUT(Main()->Frames().size(), size_t(1), 5000);
        m_log->Clear();
    }

    // What the server sends is dispatched by the main frame and passed on to
    // every window's page, as a packet (a '%' arrives as the fullwidth
    // sign), before the next one is cut. Kind 3025 then empties the main
    // window's queue, with what the broadcast has just queued there: of one
    // read that holds it, the main page gets only what follows it, while
    // another window gets everything.
    void serverPacketsReachThePages()
    {
        QWebEnginePage* pMainPage = LoadedPage(Main()->GetMainBrowserFrame());
        QVERIFY(pMainPage);
        Dispatch(QStringLiteral("<PKT><GBN>9000</GBN><CMD>20</CMD><DLGTIT>other</DLGTIT><URL>recv.html</URL></PKT>"),
                 Via::Page);
        ZTRY_COMPARE(Main()->Frames().size(), size_t(2));
        QWebEnginePage* pOtherPage = LoadedPage(Main()->Frames().back().frame);
        QVERIFY(pOtherPage);
        PushTestServer server;
        NameServer(server.Port(), 8);
        ZTRY_COMPARE(server.Received(0), Greeting(8));

        const QStringList texts{QStringLiteral("<PKT><GBN>1</GBN><V>50%</V></PKT>"), QStringLiteral("<PKT><GBN>2</GBN></PKT>"),
                                QStringLiteral("<PKT><GBN>3025</GBN></PKT>"), QStringLiteral("<PKT><GBN>4</GBN></PKT>")};
        QByteArray oneRead;
        for (const QString& strText : texts)
            oneRead += strText.toUtf8() + '\0';
        server.Write(oneRead);
        QStringList expected = texts;
        expected[0].replace(QLatin1Char('%'), QChar(0xFF05));
        ZTRY_COMPARE_WITH_TIMEOUT(Received(pOtherPage), expected, 10000);
        ZTRY_COMPARE(Received(pMainPage), QStringList{texts.back()});

        // A main window made anew since the server was named is the one
        // whose queue empties.
        QPointer<PageWindow> pOldMain = Main()->GetMainBrowserFrame();
        pOldMain->close();
        ZTRY_VERIFY(pOldMain.isNull());
        pMainPage = LoadedPage(Main()->GetMainBrowserFrame());
        QVERIFY(pMainPage);
        server.Write(oneRead);
        ZTRY_COMPARE_WITH_TIMEOUT(Received(pOtherPage), expected + expected, 10000);
        ZTRY_COMPARE(Received(pMainPage), QStringList{texts.back()});
    }

    // A server that resets 30 connections in a row, well past the point
    // where the waits reach their ceiling, is tried with waits, not in a
    // loop: this thread spends well under 1 % of its time on it (with the
    // waits cut to 10 .. 200 ms, so 150 times as often as the real ones).
    // Once the server behaves, the program is connected.
    void resettingServerCostsLittle()
    {
        Intervals intervals = theApp().Context().Timings();
        intervals.push.reconnect.firstMs = 10;
        intervals.push.reconnect.longestMs = 200;
        Main()->SetTimings(intervals);
        constexpr int kResets = 30;
        auto pResetting = std::make_unique<ResettingServer>(kResets);
        const quint16 nPort = pResetting->Port();

        QVERIFY(LoadedPage(Main()->GetMainBrowserFrame()));
        QElapsedTimer wall;
        wall.start();
        qint64 nCpuStart = ThreadCpuNs();
        NameServer(nPort, 3);
        QVERIFY(WaitFor([&] { return !pResetting->Listening(); }, 60000, kCoarseCheckMs));
        const double dBusy = double(ThreadCpuNs() - nCpuStart) / double(wall.nsecsElapsed());
        const qint64 nResettingMs = wall.elapsed();
        QCOMPARE(pResetting->Resets(), kResets);

        pResetting.reset();
        PushTestServer server(nPort);
        ZTRY_COMPARE_WITH_TIMEOUT(server.Received(0), Greeting(3), 5000);
        QVERIFY(Main()->Push()->IsConnected());
        // What this thread spends anyway (the main window's page), with the
        // page settled and the connection made: it is no more than during
        // the resets, when the page had only just loaded.
        wall.restart();
        nCpuStart = ThreadCpuNs();
        WaitFor([] { return false; }, 800, kCoarseCheckMs);
        const double dIdle = double(ThreadCpuNs() - nCpuStart) / double(wall.nsecsElapsed());
        const double dShare = dBusy - dIdle;
        qInfo("%.2f %% of a core over %.1f s, beyond the %.2f %% spent anyway", dShare * 100, nResettingMs / 1000.0,
              dIdle * 100);
        QVERIFY2(dShare < 0.01, qPrintable(QStringLiteral("%1 % of a core").arg(dShare * 100, 0, 'f', 2)));
        // Past the first few, every wait was one of 160 ms or more.
        QVERIFY2(nResettingMs >= (kResets - 10) * 160, qPrintable(QString::number(nResettingMs)));
        // 30 failures, each of a few kinds, told once each.
        QVERIFY2(!m_log->m_warnings.isEmpty() && m_log->m_warnings.size() <= 4, qPrintable(m_log->m_warnings.join('\n')));
        for (const QString& strWarning : m_log->m_warnings)
            QVERIFY2(strWarning.contains(QStringLiteral("127.0.0.1:%1").arg(nPort)), qPrintable(strWarning));
    }

    // Refused: told once with the reason in words, the next wait and the
    // server. The page naming the server again tries at once, whatever the
    // wait.
    void refusalIsToldOnceAndNamingTheServerTriesAtOnce()
    {
        Intervals intervals = theApp().Context().Timings();
        intervals.push.reconnect.firstMs = 20;
        intervals.push.reconnect.longestMs = 40;
        Main()->SetTimings(intervals);
        const quint16 nPort = PushTestServer::UnusedPort();
        NameServer(nPort, 4);
        ZTRY_VERIFY_WITH_TIMEOUT(Main()->Push()->ConnectAttempts() >= 8, 5000);
        QCOMPARE(m_log->m_warnings.size(), 1);
        QVERIFY2(m_log->m_warnings.front().startsWith(
                     QStringLiteral("cannot connect to 127.0.0.1:%1: connection refused; next attempt in 0.").arg(nPort)),
                 qPrintable(m_log->m_warnings.front()));

        intervals.push.reconnect.firstMs = 20000;
        intervals.push.reconnect.longestMs = 30000;
        Main()->SetTimings(intervals);
        // The attempt already planned (or under way) fails; the next one is
        // 20 s away.
        const bool bUnderWay = Main()->Push()->Socket()->IsConnecting();
        const int nTries = Main()->Push()->ConnectAttempts() + (bUnderWay ? 0 : 1);
        ZTRY_VERIFY(Main()->Push()->ConnectAttempts() == nTries && !Main()->Push()->Socket()->IsConnecting());
        PushTestServer server(nPort);
        Pause(300);
        QCOMPARE(server.ConnectionCount(), 0);
        QCOMPARE(Main()->Push()->ConnectAttempts(), nTries);
        // The wait now runs for 20 s; the page's request does not wait.
        QElapsedTimer clock;
        clock.start();
        NameServer(nPort, 5);
        ZTRY_COMPARE_WITH_TIMEOUT(server.Received(0), Greeting(5), 5000);
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(m_log->m_infos, QStringList{QStringLiteral("connected to 127.0.0.1:%1").arg(nPort)});
    }

    // A server that takes the connection and then reads nothing while the
    // page sends 400 kB packets, at first as fast as it can: what waits stays
    // within its bound (new packets are dropped past it, told once), and
    // once nothing has been taken for the stall time (30 s, here 0.8 s) the
    // connection is left and made again.
    void nonReadingServerIsLeftAndReconnected()
    {
        Intervals intervals = theApp().Context().Timings();
        intervals.push.stallMs = 800;
        intervals.push.reconnect.firstMs = 50;
        Main()->SetTimings(intervals);
        PushTestServer server;
        NameServer(server.Port(), 6);
        ZTRY_COMPARE(server.Received(0), Greeting(6));
        server.Pause();

        const QString strBig = QStringLiteral("<PKT><GBN>5</GBN><V>%1</V></PKT>").arg(QString(400000, QLatin1Char('x')));
        const qint64 nBigBytes = Wire(strBig).size();
        qint64 nMostWaiting = 0;
        QElapsedTimer clock;
        clock.start();
        while (server.ConnectionCount() < 2 && clock.elapsed() < intervals.push.stallMs + 15000) {
            Dispatch(strBig, Via::Page);
            nMostWaiting = std::max(nMostWaiting, Main()->Push()->Socket()->WaitingBytes());
            // Past the bound, the page goes on more slowly.
            Pause(nMostWaiting > PushSocket::kMaxUnsent - 2 * nBigBytes ? 50 : 2);
        }
        QCOMPARE(server.ConnectionCount(), 2);
        QVERIFY2(clock.elapsed() < intervals.push.stallMs + 10000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(nMostWaiting <= PushSocket::kMaxUnsent + PushSocket::kSocketBufferSize,
                 qPrintable(QString::number(nMostWaiting)));
        // The bound was reached: the page sent more than it holds.
        QVERIFY2(nMostWaiting > PushSocket::kMaxUnsent - 2 * nBigBytes, qPrintable(QString::number(nMostWaiting)));
        ZTRY_COMPARE(server.Received(1), Greeting(6));
        QCOMPARE(m_log->m_warnings.filter(QStringLiteral("takes no data: packets are dropped")).size(), 1);
        const QString strLost = QStringLiteral("lost: the server took no data for %1 s").arg(intervals.push.stallMs / 1000.0);
        QCOMPARE(m_log->m_warnings.filter(strLost).size(), 1);
    }
};

ZINTAR_TEST_MAIN(ServerConnectionTest)
#include "ServerConnectionTest.moc"
