// A page that calls Zintar.jsPacket() in a tight loop, with real pages and a
// real loopback push server: what the program holds for it stays bounded
// (calls past the bound are dropped, and that is logged), what is sent keeps
// its order, and pushes to another window go on arriving meanwhile.

#include "FixtureServer.h"
#include "LogRecorder.h"
#include "PageScript.h"
#include "PushTestServer.h"
#include "ServerSteps.h"
#include "TestMain.h"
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
#include <QRegularExpression>

#include <memory>

using namespace ServerSteps;

namespace {


// A new window on recv.html, once its page has loaded.
QWebEnginePage* OpenWindow(const QString& strTitle)
{
    Dispatch(QStringLiteral("<PKT><GBN>9000</GBN><CMD>20</CMD><DLGTIT>%1</DLGTIT><URL>recv.html</URL></PKT>").arg(strTitle),
             Via::Page);
    QWebEnginePage* pPage = nullptr;
    WaitFor([&] {
        for (const AppShell::FrameEntry& entry : Main()->Frames()) {
            if (entry.frame && entry.frame->windowTitle() == strTitle && entry.frame->View()->Browser()
                && !entry.frame->View()->Browser()->IsLoading())
                pPage = entry.frame->View()->Browser()->page();
        }
        return pPage != nullptr;
    }, 15000);
    return pPage;
}

// The page calls jsPacket nCalls times in one loop: packets of kind 5
// numbered from 0. Returns once the loop has run.
void Flood(QWebEnginePage* pPage, int nCalls)
{
    RunAndWait(pPage, QStringLiteral("for (var i = 0; i < %1; ++i)"
                                     " Zintar.jsPacket(\"<PKT><GBN>5</GBN><N>\" + i + \"</N></PKT>\", \"\"); true")
                          .arg(nCalls));
}

// The numbers of the flood's packets in what the server received, in order.
QList<int> FloodNumbers(const QByteArray& received)
{
    QList<int> numbers;
    static const QRegularExpression packet(QStringLiteral("<PKT><GBN>5</GBN><N>(\\d+)</N></PKT>"));
    for (auto it = packet.globalMatch(QString::fromUtf8(received)); it.hasNext();)
        numbers.append(it.next().captured(1).toInt());
    return numbers;
}

// 0, 1, ... n-1: what came is the flood's beginning, whole and in order.
bool IsPrefix(const QList<int>& numbers)
{
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        if (numbers[i] != i)
            return false;
    }
    return true;
}

// Until a packet that the page sends after its flood has reached the
// server: what the page and the program kept of the flood went before it, in
// order, so the flood has then been passed on as far as it goes. While what
// waits in the page is at its bound the page drops that packet too; it sends
// another one a moment later.
bool WaitSettled(QWebEnginePage* pPage, const PushTestServer& server)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; clock.elapsed() < 90000; ++i) {
        const QString strLast = QStringLiteral("<PKT><GBN>6</GBN><LAST>%1</LAST></PKT>").arg(i);
        RunAndWait(pPage, QStringLiteral("Zintar.jsPacket(\"%1\", \"\"); true").arg(strLast));
        if (WaitFor([&] { return server.Received(0).contains(Wire(strLast)); }, 200))
            return Main()->Push()->Socket()->WaitingBytes() == 0;
    }
    return false;
}

} // namespace

class PageFloodTest : public QObject
{
    Q_OBJECT

    FixtureServer m_pages;
    std::unique_ptr<LogRecorder> m_log;

private Q_SLOTS:
    void initTestCase()
    {
        m_pages.ServeTheProgram();
        m_log = std::make_unique<LogRecorder>("zintar.web");
    }

    void cleanupTestCase() { m_log.reset(); }

    void init()
    {
        theApp().CreateMainFrame();
        ZTRY_COMPARE_WITH_TIMEOUT(Main()->Frames().size(), size_t(1), 5000);
        m_log->Clear();
    }

    // The server reads nothing while the page calls 200,000 times (about
    // 6 MB of packets, less than the connection itself would hold): the
    // page's calls past what may wait are dropped and that is logged, the
    // bytes waiting for the server stay within the connection's bound, and
    // once the server reads again it gets the flood's beginning, in order.
    void floodWhileTheServerDoesNotRead()
    {
        QWebEnginePage* pFlooding = OpenWindow(QStringLiteral("flood"));
        QVERIFY(pFlooding);
        PushTestServer server;
        NameServer(server.Port(), 1);
        ZTRY_COMPARE(server.Received(0), Greeting(1));
        server.Pause();

        constexpr int kCalls = 200000;
        qint64 nMostWaiting = 0;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            nMostWaiting = std::max(nMostWaiting, Main()->Push()->Socket()->WaitingBytes());
        });
        watch.start(5);
        Flood(pFlooding, kCalls);
        ZTRY_VERIFY_WITH_TIMEOUT(!m_log->m_warnings.isEmpty(), 10000);
        QVERIFY2(m_log->m_warnings.front().contains(QStringLiteral("sends packets faster than they can be passed on")),
                 qPrintable(m_log->m_warnings.front()));

        server.Resume();
        // Everything that was kept arrives.
        QVERIFY(WaitSettled(pFlooding, server));
        watch.stop();
        QVERIFY2(nMostWaiting <= PushSocket::kMaxUnsent + PushSocket::kSocketBufferSize,
                 qPrintable(QString::number(nMostWaiting)));
        const QList<int> numbers = FloodNumbers(server.Received(0));
        QVERIFY2(IsPrefix(numbers), "packets lost or out of order");
        QVERIFY2(numbers.size() > 1000 && numbers.size() < kCalls, qPrintable(QString::number(numbers.size())));
        QCOMPARE(m_log->m_warnings.size(), 1);
    }

    // While the program passes on a page's flood of a million calls, a push
    // from the server reaches another window's page within seconds, not
    // behind the flood; the flood reaches the server in order.
    void pushesFlowDuringAFlood()
    {
        QWebEnginePage* pFlooding = OpenWindow(QStringLiteral("flood"));
        QWebEnginePage* pOther = OpenWindow(QStringLiteral("other"));
        QVERIFY(pFlooding && pOther);
        PushTestServer server;
        NameServer(server.Port(), 2);
        ZTRY_COMPARE(server.Received(0), Greeting(2));

        Flood(pFlooding, 1000000);
        const QString strProbe = QStringLiteral("<PKT><GBN>77</GBN><N>probe</N></PKT>");
        QElapsedTimer clock;
        clock.start();
        server.Write(strProbe.toUtf8() + '\0');
        ZTRY_VERIFY_WITH_TIMEOUT(RunAndWait(pOther, QStringLiteral("window.received")).toStringList().contains(strProbe),
                                 5000);
        qInfo("the push reached the other window %lld ms after it was sent", clock.elapsed());

        QVERIFY(WaitSettled(pFlooding, server));
        QVERIFY2(IsPrefix(FloodNumbers(server.Received(0))), "packets lost or out of order");
    }
};

ZINTAR_TEST_MAIN(PageFloodTest)
#include "PageFloodTest.moc"
