// The main frame's dispatcher with real frames, real pages and a real
// loopback push server: what each command does, and where packets go.

#include "FixtureServer.h"
#include "MessageBoxCatcher.h"
#include "PageLoad.h"
#include "PageScript.h"
#include "ProcessState.h"
#include "PushTestServer.h"
#include "ServerSteps.h"
#include "TestMain.h"
#include "TestTimings.h"
#include "Wait.h"

#include "app/AppSettings.h"
#include "browser/PageWindow.h"
#include "browser/PageWindowView.h"
#include "mainframe/AppShell.h"
#include "mainframe/AutoStart.h"
#include "net/PushSession.h"
#include "net/PushSocket.h"
#include "packet/Packet.h"
#include "web/WebProfile.h"
#include "web/BrowserView.h"
#include "web/PageHandler.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWindow>

#include <algorithm>

using namespace ServerSteps;

namespace {


QStringList Received(PageWindow* pFrame)
{
    return RunAndWait(pFrame->View()->Browser()->page(), QStringLiteral("window.received")).toStringList();
}


} // namespace

class DispatcherTest : public QObject
{
    Q_OBJECT

    FixtureServer m_server;

    PageWindow* Open(const QString& strPacket)
    {
        auto* pFrame = new PageWindow(theApp().Context());
        pFrame->CreateFromPacket(Packet(strPacket));
        pFrame->show();
        return WaitLoaded(pFrame) ? pFrame : nullptr;
    }

    PageWindow* MainWindow()
    {
        PageWindow* pMain = Main()->GetMainBrowserFrame();
        WaitLoaded(pMain);
        return pMain;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_server.ServeTheProgram();
    }

    // As the program starts: the main frame opens the main window itself.
    void init()
    {
        theApp().Context().SetTimings(TestTimings::QuickStart());
        theApp().CreateMainFrame();
        QVERIFY(WaitFor([] { return !Main()->Frames().empty(); }, 5000));
        QVERIFY(MainWindow());
    }

    void cleanup()
    {
        DeleteAllPageWindows();
    }

    // A closed window leaves nothing behind: frame, view, browser, page and
    // bridge are deleted. Its page ran in the main window's process (the
    // service's windows share one), which stays and still serves the main
    // window.
    void closedFrameLetsGoOfEverything()
    {
        QWebEnginePage* pMainPage = MainWindow()->View()->Browser()->page();
        const qint64 nMainRenderer = pMainPage->renderProcessPid();
        Dispatch(QStringLiteral("<PKT><GBN>9000</GBN><CMD>20</CMD><DLGTIT>gone</DLGTIT><URL>recv.html</URL></PKT>"),
                 Via::Page);
        QPointer<PageWindow> pFrame;
        QVERIFY(WaitFor([&] {
            for (const AppShell::FrameEntry& entry : Main()->Frames()) {
                if (entry.frame && entry.frame->windowTitle() == QLatin1String("gone"))
                    pFrame = entry.frame;
            }
            return bool(pFrame);
        }, 5000));
        QVERIFY(WaitLoaded(pFrame));
        QPointer<PageWindowView> pView = pFrame->View();
        QPointer<BrowserView> pBrowser = pView->Browser();
        QPointer<QWebEnginePage> pPage = pBrowser->page();
        QPointer<QWebChannel> pChannel = pPage->webChannel();
        QVERIFY(pChannel);
        QVERIFY(nMainRenderer > 0);
        QCOMPARE(pPage->renderProcessPid(), nMainRenderer);

        pFrame->close();
        ZTRY_VERIFY(!pFrame && !pView && !pBrowser && !pPage && !pChannel);
        QVERIFY(ProcessRuns(nMainRenderer));
        QCOMPARE(RunAndWait(pMainPage, QStringLiteral("typeof Zintar")).toString(), QStringLiteral("object"));
    }

    // A page that opens windows in a loop gets 32 open at most, the main
    // window among them; requests past that are dropped with a warning, and
    // a window with a known title is still found and brought forward.
    void openFramesAreCapped()
    {
        for (int i = 1; i < 40; ++i) {
            if (i >= 32)
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("dropped a request for a new window")));
            Dispatch(QStringLiteral("<PKT><GBN>9000</GBN><CMD>20</CMD><DLGTIT>w%1</DLGTIT></PKT>").arg(i),
                     Via::Page);
        }
        const auto live = [] {
            const std::vector<AppShell::FrameEntry> frames = Main()->Frames();
            return int(std::count_if(frames.begin(), frames.end(),
                                     [](const AppShell::FrameEntry& entry) { return bool(entry.frame); }));
        };
        QCOMPARE(live(), 32);
        Packet known(QStringLiteral("<PKT><DLGTIT>w5</DLGTIT></PKT>"));
        QVERIFY(Main()->FindFrameByTitle(known));
        Packet dropped(QStringLiteral("<PKT><DLGTIT>w32</DLGTIT></PKT>"));
        QVERIFY(!Main()->FindFrameByTitle(dropped));
        Dispatch(QStringLiteral("<PKT><GBN>9000</GBN><CMD>20</CMD><DLGTIT>w5</DLGTIT></PKT>"), Via::Page);
        QCOMPARE(live(), 32);
    }

    // Route 1 hands every open frame its own copy, whatever the packet says.
    void broadcastReachesEveryFrame_data()
    {
        QTest::addColumn<QString>("packet");
        QTest::newRow("no kind") << "<PKT><A>1</A></PKT>";
        QTest::newRow("unknown command") << "<PKT><GBN>9000</GBN><CMD>99</CMD></PKT>";
        QTest::newRow("a command the server may not give") << "<PKT><GBN>9000</GBN><CMD>6</CMD><EXEFILE>x</EXEFILE></PKT>";
    }

    void broadcastReachesEveryFrame()
    {
        QFETCH(QString, packet);
        PageWindow* pOther = Open(QStringLiteral("<PKT><DLGTIT>o</DLGTIT><URL>requests.html</URL></PKT>"));
        QVERIFY(pOther);
        MessageBoxCatcher boxes;  // a started updater would say so
        Dispatch(packet, Via::Server);
        ZTRY_COMPARE(Received(MainWindow()), QStringList{packet});
        ZTRY_COMPARE(Received(pOther), QStringList{packet});
        QCOMPARE(Main()->Frames().size(), size_t(2));  // nothing opened
        QCOMPARE(boxes.Texts(), QStringList());
        // From a page: acted on, handed to no window.
        Dispatch(packet, Via::Page);
        Pause(200);
        QCOMPARE(Received(pOther).size(), 1);
    }

    // From the server a new title opens an unlinked frame, which then gets
    // the broadcast too.
    void openFromServer()
    {
        const QString strOpen = QStringLiteral("<PKT><GBN>9000</GBN><CMD>20</CMD><DLGTIT>news</DLGTIT><URL>requests.html</URL></PKT>");
        Dispatch(strOpen, Via::Server);
        PageWindow* pNews = Main()->FindFrameByTitle(Packet(strOpen));
        QVERIFY(pNews);
        QVERIFY(!pNews->IsLinked());
        QVERIFY(pNews->isVisible());
        QVERIFY(WaitLoaded(pNews));
        ZTRY_COMPARE(Received(pNews), QStringList{strOpen});
        ZTRY_COMPARE(Received(MainWindow()), QStringList{strOpen});
    }

    // The program activates a new frame at once, and the window system can
    // do so before the frame's page has come: the keyboard still goes to the
    // page when it comes, without a click, and the page knows it has it.
    void keyboardGoesToTheNewFramesPage()
    {
        const QString strOpen = QStringLiteral("<PKT><GBN>9000</GBN><CMD>20</CMD><DLGTIT>typing</DLGTIT><URL>type.html</URL></PKT>");
        Dispatch(strOpen, Via::Page);
        PageWindow* pFrame = Main()->FindFrameByTitle(Packet(strOpen));
        QVERIFY(pFrame);
        QVERIFY(!pFrame->View()->Browser());
        QVERIFY(QTest::qWaitForWindowActive(pFrame));
        QVERIFY(WaitLoaded(pFrame));
        BrowserView* pBrowser = pFrame->View()->Browser();
        ZTRY_COMPARE(QApplication::focusWidget(), pBrowser->focusProxy());
        ZTRY_VERIFY(RunAndWait(pBrowser->page(), QStringLiteral("document.hasFocus() && document.activeElement.id === 'field'")).toBool());
    }

    // From a window: the new frame is that window's linked child.
    void openFromWindowLinks()
    {
        PageWindow* pParent = MainWindow();
        Dispatch(QStringLiteral("<PKT><GBN>9000</GBN><CMD>20</CMD><DLGTIT>child</DLGTIT><TP>4</TP></PKT>"),
                 Via::LinkingPage, pParent);
        PageWindow* pChild = Main()->FindFrameByTitle(Packet(QStringLiteral("<PKT><DLGTIT>child</DLGTIT></PKT>")));
        QVERIFY(pChild);
        QVERIFY(pChild->IsLinked());
        QCOMPARE(pChild->LinkParent(), pParent);
        QCOMPARE(pParent->LinkChild(), pChild);
        QCOMPARE(pChild->Kind(), WindowKind::Beside);
    }

    // Asked again for the main window: it comes to the front, restored,
    // but goes nowhere and keeps its page.
    void openExistingMainWindowOnlyActivates()
    {
        PageWindow* pMain = MainWindow();
        const QUrl page = pMain->View()->Browser()->url();
        const WinRect place = pMain->WindowRect();
        pMain->showMinimized();
        ZTRY_VERIFY(pMain->isMinimized());
        Dispatch(QStringLiteral("<PKT><GBN>9000</GBN><CMD>20</CMD><DLGTIT>Zintar</DLGTIT><URL>colour.html</URL>"
                                "<XX>5</XX><YY>5</YY></PKT>"),
                 Via::Page);
        ZTRY_VERIFY(!pMain->isMinimized());
        Pause(300);
        QCOMPARE(pMain->View()->Browser()->url(), page);
        QCOMPARE(pMain->WindowRect(), place);
        QCOMPARE(Main()->Frames().size(), size_t(1));
    }

    // A linked window opened again: new page, and a new place when its
    // corner stays within the work area grown by 5 pixels.
    void openLinkedAgainMoves_data()
    {
        QTest::addColumn<QString>("geometry");
        QTest::addColumn<WinRect>("rect");
        QTest::newRow("only XX keeps the right and bottom edges") << "<XX>100</XX>" << WinRect{100, 50, 1500, 820};
        QTest::newRow("corner within the slack") << "<XX>1364</XX><YY>0</YY><WW>1200</WW><HH>770</HH>"
                                                 << WinRect{1364, 0, 2564, 770};
        QTest::newRow("corner past the slack stays") << "<XX>1365</XX><YY>0</YY><WW>1200</WW><HH>770</HH>"
                                                     << WinRect{300, 50, 1500, 820};
    }

    void openLinkedAgainMoves()
    {
        QFETCH(QString, geometry);
        QFETCH(WinRect, rect);
        PageWindow* pLinked = Open(QStringLiteral("<PKT><DLGTIT>linked</DLGTIT><TP>4</TP><URL>requests.html</URL>"
                                                       "<XX>300</XX><YY>50</YY></PKT>"));
        QVERIFY(pLinked);
        pLinked->SetLinked(true);
        Dispatch(QStringLiteral("<PKT><GBN>9000</GBN><CMD>20</CMD><DLGTIT>linked</DLGTIT><URL>colour.html</URL>%1</PKT>")
                     .arg(geometry),
                 Via::Page);
        ZTRY_COMPARE(pLinked->View()->Browser()->url().toString(), m_server.BaseUrl() + QStringLiteral("colour.html"));
        ZTRY_COMPARE(pLinked->WindowRect(), rect);
    }

    void closeGroupClosesTypeTwoOnly()
    {
        QPointer<PageWindow> pChat1 = Open(QStringLiteral("<PKT><DLGTIT>c1</DLGTIT><TP>2</TP><URL>requests.html</URL></PKT>"));
        QPointer<PageWindow> pChat2 = Open(QStringLiteral("<PKT><DLGTIT>c2</DLGTIT><TP>2</TP><URL>requests.html</URL></PKT>"));
        QPointer<PageWindow> pPlain = Open(QStringLiteral("<PKT><DLGTIT>p</DLGTIT><URL>requests.html</URL></PKT>"));
        QVERIFY(pChat1 && pChat2 && pPlain);
        Dispatch(QStringLiteral("<PKT><GBN>9000</GBN><CMD>25</CMD></PKT>"), Via::LinkingPage, pPlain);
        ZTRY_VERIFY(pChat1.isNull() && pChat2.isNull());
        QVERIFY(pPlain);
        QVERIFY(MainWindow()->isVisible());
    }

    // Stored whole, and what the next start reads.
    void alarmConfigurationSurvivesARestart()
    {
        const QString strConfig = QStringLiteral("<PKT><GBN>9000</GBN><CMD>30</CMD><SOUND>1</SOUND><V>50%</V></PKT>");
        Dispatch(strConfig, Via::LinkingPage, MainWindow());
        QCOMPARE(Main()->AlarmConfig().GetText(), Packet(strConfig).GetText());
        theApp().CreateMainFrame();
        QCOMPARE(Main()->AlarmConfig().GetText(), QStringLiteral("<PKT><GBN>9000</GBN><CMD>30</CMD><SOUND>1</SOUND><V>50％</V></PKT>"));
    }

    // The address is recorded and a connection made once; the session greets
    // the server, a keep-alive goes every interval, and a dropped connection
    // is made again after the first reconnection wait and kept alive as the
    // first one was. The intervals are shortened: the real ones are the
    // defaults that AppShellTest checks.
    void serverSession()
    {
        Intervals intervals = theApp().Context().Timings();
        intervals.push.keepAliveMs = 500;
        intervals.push.reconnect.firstMs = 300;
        Main()->SetTimings(intervals);
        // What a timer may be late by on a busy machine.
        constexpr int kLateMs = 1500;
        PushTestServer server;
        Dispatch(QStringLiteral("<PKT><GBN>9000</GBN><CMD>40</CMD><ZINTARSEQ>77</ZINTARSEQ><SVR>127.0.0.1</SVR>"
                                "<PORT>%1</PORT></PKT>").arg(server.Port()),
                 Via::LinkingPage, MainWindow());
        QVERIFY(Main()->Push()->Socket());
        const QByteArray greeting = Wire(QStringLiteral("<PKT><GBN>7501</GBN><ZINTARSEQ>77</ZINTARSEQ></PKT>"));
        ZTRY_COMPARE(server.Received(0), greeting);
        ZTRY_VERIFY(Main()->Push()->IsConnected());
        QElapsedTimer connected;
        connected.start();

        // Again while connected: the values change, the connection stays.
        Dispatch(QStringLiteral("<PKT><GBN>9000</GBN><CMD>40</CMD><ZINTARSEQ>78</ZINTARSEQ><SVR>127.0.0.1</SVR></PKT>"),
                 Via::LinkingPage, MainWindow());
        QCOMPARE(Main()->Push()->Port(), 8484);
        QCOMPARE(Main()->Push()->Seq(), 78);
        // A page's packet that is no command goes out on the session.
        Dispatch(QStringLiteral("<PKT><GBN>5</GBN></PKT>"), Via::Page);
        const QByteArray keepAlive = Wire(QStringLiteral("<PKT><GBN>900000</GBN></PKT>"));
        // Then one keep-alive per interval, counted from the connection, and nothing else.
        const QByteArray sent = greeting + Wire(QStringLiteral("<PKT><GBN>5</GBN></PKT>"));
        const auto everyInterval = [&](const QList<qint64>& times) {
            qint64 nPrevious = 0;
            for (const qint64 nAt : times) {
                // A coarse timer may fire a twentieth early, and the clock
                // starts a moment after the connection's own.
                if (nAt - nPrevious < intervals.push.keepAliveMs * 9 / 10 || nAt - nPrevious > intervals.push.keepAliveMs + kLateMs)
                    return false;
                nPrevious = nAt;
            }
            return true;
        };
        QList<qint64> times = ServerSteps::KeepAliveTimes(server, 0, sent, 2, connected, 2 * (intervals.push.keepAliveMs + kLateMs));
        QCOMPARE(server.Received(0), sent + keepAlive + keepAlive);
        QVERIFY2(everyInterval(times), qPrintable(QDebug::toString(times)));
        QCOMPARE(server.ConnectionCount(), 1);

        // Dropped: after the first wait the connection is made again, to the
        // address now stored (the wrong port 8484 is set back to the
        // server's, by the page as before, so the reconnection can succeed).
        Dispatch(QStringLiteral("<PKT><GBN>9000</GBN><CMD>40</CMD><ZINTARSEQ>78</ZINTARSEQ><SVR>127.0.0.1</SVR>"
                                "<PORT>%1</PORT></PKT>").arg(server.Port()),
                 Via::LinkingPage, MainWindow());
        QCOMPARE(Main()->Push()->Port(), server.Port());
        QCOMPARE(server.ConnectionCount(), 1);
        QElapsedTimer clock;
        clock.start();
        server.CloseNewest();
        ZTRY_VERIFY(!Main()->Push()->IsConnected());
        const QByteArray greeting78 = Wire(QStringLiteral("<PKT><GBN>7501</GBN><ZINTARSEQ>78</ZINTARSEQ></PKT>"));
        ZTRY_COMPARE_WITH_TIMEOUT(server.ConnectionCount(), 2, 5000);
        // The wait is spread by a fifth either way.
        QVERIFY2(clock.elapsed() >= intervals.push.reconnect.firstMs * 7 / 10
                     && clock.elapsed() < intervals.push.reconnect.firstMs + kLateMs,
                 qPrintable(QString::number(clock.elapsed())));
        ZTRY_COMPARE(server.Received(1), greeting78);
        connected.restart();
        // The new connection gets its keep-alives too.
        times = ServerSteps::KeepAliveTimes(server, 1, greeting78, 2, connected, 2 * (intervals.push.keepAliveMs + kLateMs));
        QCOMPARE(server.Received(1), greeting78 + keepAlive + keepAlive);
        QVERIFY2(everyInterval(times), qPrintable(QDebug::toString(times)));
        QCOMPARE(server.ConnectionCount(), 2);
    }

    void settings()
    {
        QFile::remove(AutoStartEntryPath());
        PageWindow* pMain = MainWindow();
        Dispatch(QStringLiteral("<PKT><GBN>7502</GBN><START>ON</START><TOP>ON</TOP></PKT>"), Via::Page);
        QVERIFY(QFile::exists(AutoStartEntryPath()));
        QVERIFY(pMain->windowHandle() && (pMain->windowHandle()->flags() & Qt::WindowStaysOnTopHint));
        // Exact words only.
        Dispatch(QStringLiteral("<PKT><GBN>7502</GBN><START>off</START><TOP>Off</TOP></PKT>"), Via::Page);
        QVERIFY(QFile::exists(AutoStartEntryPath()));
        QVERIFY(pMain->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
        Dispatch(QStringLiteral("<PKT><GBN>7502</GBN><START>OFF</START><TOP>OFF</TOP></PKT>"), Via::Page);
        QVERIFY(!QFile::exists(AutoStartEntryPath()));
        QVERIFY(!(pMain->windowHandle()->flags() & Qt::WindowStaysOnTopHint));
    }

    // A program starts only at a page's request, never from the server:
    // the program the server asks for has not started when the one a page
    // asks for right after it has, and a while later.
    void programsStartOnlyForPages()
    {
        const QString strDir = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/progs");
        const QString strRecords = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/records");
        QDir().mkpath(strDir);
        QDir().mkpath(strRecords);
        // Two copies of one recorder, which note under their own names.
        for (const QString strName : {QStringLiteral("record-args.sh"), QStringLiteral("for-the-server.sh")}) {
            QFile::remove(strDir + QLatin1Char('/') + strName);
            QFile::remove(strRecords + QLatin1Char('/') + strName);
            QVERIFY(QFile::copy(qEnvironmentVariable("ZINTAR_FIXTURES") + QStringLiteral("/record-args.sh"),
                                strDir + QLatin1Char('/') + strName));
        }
        qputenv("ZINTAR_RECORD_DIR", strRecords.toLocal8Bit());
        const QString strNote = strRecords + QStringLiteral("/record-args.sh");
        const QString strServerNote = strRecords + QStringLiteral("/for-the-server.sh");
        const QString strStart = QStringLiteral("<PKT><GBN>9000</GBN><CMD>6</CMD><PATH>%1</PATH><EXEFILE>%2</EXEFILE>"
                                                "<PARAM>from</PARAM></PKT>");
        Dispatch(strStart.arg(strDir, QStringLiteral("for-the-server.sh")), Via::Server);

        Dispatch(strStart.arg(strDir, QStringLiteral("record-args.sh")), Via::LinkingPage, MainWindow());
        ZTRY_VERIFY(QFile::exists(strNote));
        Pause(300);
        QVERIFY(!QFile::exists(strServerNote));
        QFile note(strNote);
        QVERIFY(note.open(QIODevice::ReadOnly));
        QCOMPARE(note.readAll().split('\n').value(1), QByteArray("from"));
    }
};

ZINTAR_TEST_MAIN(DispatcherTest)
#include "DispatcherTest.moc"
