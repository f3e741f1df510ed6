// The hidden main frame with real browser frames and pages (offscreen).

#include "Wait.h"
#include "FixtureServer.h"
#include "TestMain.h"
#include "TestTimings.h"

#include "app/ZintarApp.h"
#include "browser/PageWindow.h"
#include "mainframe/AppShell.h"
#include "packet/Packet.h"

#include <QPointer>
#include <QSettings>
#include "browser/PageWindowView.h"
#include "web/BrowserView.h"

namespace {

PageWindow* OpenFrame(const QString& strPacket)
{
    auto* pFrame = new PageWindow(theApp().Context());
    pFrame->CreateFromPacket(Packet(strPacket));
    pFrame->show();
    return pFrame;
}

int EntriesFor(const PageWindow* pFrame)
{
    int n = 0;
    for (const auto& entry : Main()->Frames())
        n += entry.frame == pFrame;
    return n;
}

WindowRegistry& Windows()
{
    return theApp().Context().Windows();
}

} // namespace

class AppShellTest : public QObject
{
    Q_OBJECT

    FixtureServer m_server;
    QPointer<PageWindow> m_startup;

private Q_SLOTS:
    void initTestCase()
    {
        AppSettings settings;
        settings.startUrl = m_server.BaseUrl();
        theApp().SetSettings(settings);
    }

    // Every case starts as the program does: a new main frame that opens
    // the main browser window shortly after it is made (here a millisecond
    // after, not the program's tenth of a second).
    void init()
    {
        m_server.Clear();
        theApp().Context().SetTimings(TestTimings::QuickStart());
        theApp().CreateMainFrame();
        QVERIFY(Main()->Frames().empty());
        ZTRY_COMPARE_WITH_TIMEOUT(Main()->Frames().size(), size_t(1), 5000);
        m_startup = Main()->Frames().front().frame;
        QVERIFY(m_startup);
    }

    void cleanup() { DeleteAllPageWindows(); }

    void startupOpensMainBrowserWindowOnStartPage()
    {
        QCOMPARE(m_startup->Kind(), WindowKind::Main);
        QCOMPARE(m_startup->windowTitle(), QStringLiteral("Zintar"));
        QVERIFY(m_startup->isVisible());
        QCOMPARE(m_startup->OpeningPacket().GetText(),
                 QStringLiteral("<PKT><GBN>0</GBN><DLGTIT>Zintar</DLGTIT><TP>1</TP><URL></URL></PKT>"));
        // The empty URL opens the start page itself.
        ZTRY_COMPARE_WITH_TIMEOUT(m_server.RequestsFor(QStringLiteral("/report/loaded")).size(), 1, 15000);
        QCOMPARE(m_startup->View()->Browser()->url().toString(), m_server.BaseUrl());
        QCOMPARE(m_server.Requests().front().headers.value("accept-language"), QByteArray("ko-KR,ko"));
        // Asking again finds the same window.
        QCOMPARE(Main()->GetMainBrowserFrame(), m_startup.data());
        QCOMPARE(Main()->Frames().size(), size_t(1));
    }

    void registeringTwiceKeepsOneEntry()
    {
        PageWindow* pFrame = OpenFrame(QStringLiteral("<PKT><DLGTIT>a</DLGTIT></PKT>"));
        Windows().Enter(WindowRegistry::Family::PageWindow, pFrame);
        Windows().Enter(WindowRegistry::Family::PageWindow, pFrame);
        QCOMPARE(EntriesFor(pFrame), 1);
        QCOMPARE(pFrame->Kind(), WindowKind::Ordinary);  // no "TP": an ordinary window
    }

    void mainBrowserFrameIsFirstLiveTypeOne()
    {
        PageWindow* pSecond = OpenFrame(QStringLiteral("<PKT><TP>1</TP></PKT>"));
        QCOMPARE(Main()->GetMainBrowserFrame(), m_startup.data());
        // Once the first is gone, the next one registered takes its place.
        delete m_startup.data();
        QCOMPARE(Main()->GetMainBrowserFrame(), pSecond);
        QCOMPARE(Main()->Frames().size(), size_t(1));
    }

    void findFrameByTitle_data()
    {
        QTest::addColumn<QString>("packet");
        QTest::addColumn<QString>("found");  // title of the frame found; "-" for none
        QTest::newRow("exact") << "<PKT><DLGTIT>abc</DLGTIT></PKT>" << "abc";
        QTest::newRow("longer title is no match") << "<PKT><DLGTIT>ab</DLGTIT></PKT>" << "-";
        QTest::newRow("case matters") << "<PKT><DLGTIT>Abc</DLGTIT></PKT>" << "-";
        QTest::newRow("prefix of another") << "<PKT><DLGTIT>abcd</DLGTIT></PKT>" << "abcd";
        QTest::newRow("no DLGTIT finds the untitled frame") << "<PKT><GBN>9000</GBN></PKT>" << "";
        QTest::newRow("main window") << "<PKT><DLGTIT>Zintar</DLGTIT></PKT>" << "Zintar";
        QTest::newRow("closed window is skipped") << "<PKT><DLGTIT>gone</DLGTIT></PKT>" << "-";
    }

    void findFrameByTitle()
    {
        QFETCH(QString, packet);
        QFETCH(QString, found);
        for (const char* title : {"abcd", "ABC", "abc", ""})
            OpenFrame(QStringLiteral("<PKT><DLGTIT>%1</DLGTIT></PKT>").arg(QLatin1String(title)));
        delete OpenFrame(QStringLiteral("<PKT><DLGTIT>gone</DLGTIT></PKT>"));

        PageWindow* pFrame = Main()->FindFrameByTitle(Packet(packet));
        if (found == QLatin1String("-"))
            QCOMPARE(pFrame, nullptr);
        else
            QCOMPARE(pFrame ? pFrame->windowTitle() : QStringLiteral("<none>"), found);
    }

    // A frame that is destroyed without closing is neither found nor
    // counted any more.
    void destroyedFrameIsSkipped()
    {
        QPointer<PageWindow> pGone = OpenFrame(QStringLiteral("<PKT><DLGTIT>t</DLGTIT><TP>1</TP></PKT>"));
        // Moved in front of the startup window, so a walk meets it first.
        delete m_startup.data();
        QPointer<PageWindow> pMain = OpenFrame(QStringLiteral("<PKT><TP>1</TP></PKT>"));
        const int nOpen = Windows().OpenCount(WindowRegistry::Family::PageWindow);
        delete pGone.data();
        QCOMPARE(Windows().OpenCount(WindowRegistry::Family::PageWindow), nOpen - 1);
        QCOMPARE(Main()->GetMainBrowserFrame(), pMain.data());
        QCOMPARE(Main()->FindFrameByTitle(Packet(QStringLiteral("<PKT><DLGTIT>t</DLGTIT></PKT>"))), nullptr);
        QCOMPARE(EntriesFor(pMain), 1);
    }

    // A frame that closes leaves at once (it is no longer found by its
    // title), and is deleted after its close is done, as a page may close
    // its own window.
    void closingAFrameLeavesAndIsDeleted()
    {
        QPointer<PageWindow> pFrame = OpenFrame(QStringLiteral("<PKT><DLGTIT>x</DLGTIT></PKT>"));
        const size_t nEntries = Main()->Frames().size();
        QCOMPARE(EntriesFor(pFrame), 1);
        pFrame->close();
        QVERIFY(!pFrame.isNull());
        QCOMPARE(Main()->Frames().size(), nEntries - 1);
        QCOMPARE(Main()->FindFrameByTitle(Packet(QStringLiteral("<PKT><DLGTIT>x</DLGTIT></PKT>"))), nullptr);
        ZTRY_VERIFY(pFrame.isNull());
    }

    void showMainShowsOrMakesTheMainBrowserWindow()
    {
        // Hidden: shown again, no second window.
        m_startup->hide();
        Main()->ShowMain();
        ZTRY_VERIFY(m_startup->isVisible());
        QCOMPARE(Main()->Frames().size(), size_t(1));

        // Gone: a new one is made and shown.
        m_startup->close();
        ZTRY_VERIFY(m_startup.isNull());
        Main()->ShowMain();
        ZTRY_COMPARE(Main()->Frames().size(), size_t(1));
        PageWindow* pNew = Main()->Frames().front().frame;
        QVERIFY(pNew);
        QCOMPARE(pNew->Kind(), WindowKind::Main);
        QCOMPARE(pNew->windowTitle(), QStringLiteral("Zintar"));
        QVERIFY(pNew->isVisible());
    }

    // The main page hears the version once it is on screen: not while hidden
    // at the checks, then at the first check after it is shown, and only
    // then. The checks come more often here than the program's every 15 s.
    void versionCheckWaitsUntilTheMainWindowIsShown()
    {
        const QString strPath = QStringLiteral("/report/vercheck");
        ZTRY_COMPARE_WITH_TIMEOUT(m_server.RequestsFor(QStringLiteral("/report/loaded")).size(), 1, 15000);
        Intervals intervals = theApp().Context().Timings();
        intervals.versionCheckMs = 100;
        // The check under way starts over with the short period.
        Main()->SetTimings(intervals);
        m_startup->hide();
        // Three checks or more while hidden.
        Pause(3 * intervals.versionCheckMs + 200);
        QCOMPARE(m_server.RequestsFor(strPath).size(), 0);
        m_startup->show();
        ZTRY_COMPARE_WITH_TIMEOUT(m_server.RequestsFor(strPath).size(), 1, intervals.versionCheckMs + 2000);
        QCOMPARE(m_server.RequestsFor(strPath).front().query, QStringLiteral("v=1.0"));
        // Three more periods: no second check.
        Pause(3 * intervals.versionCheckMs + 200);
        QCOMPARE(m_server.RequestsFor(strPath).size(), 1);
    }

    // The program's own intervals, which tests shorten: the main browser
    // window 100 ms after start, the version check every 15 s until it is
    // heard, a keep-alive every 10 s, a connection that takes no data for
    // 30 s left, the reconnection waits from 1 s up to 30 s, spread by a
    // fifth and started over after a connection that lived a minute; a
    // window's page 10 ms after the window, a packet to a page every
    // millisecond; a pop-up's page 100 ms after the pop-up, its appearance
    // in steps of a tenth of a second, CLOSESEC in seconds; a page that
    // failed loaded again after 2 s, doubled up to a minute, and one whose
    // process ended twice within 30 s left to the notice; dropped calls told
    // once every 10 s; the heaps trimmed 2 s after a browser went.
    void intervalsAreTheProgramsOwn()
    {
        // Those of a context as the program makes it.
        const ProxyConfig proxy;
        WindowRegistry windows;
        const AppContext context(theApp().Settings(), theApp().Profile(), proxy, windows);
        const Intervals& intervals = context.Timings();
        const struct
        {
            const char* name;
            int nActual;
            int nExpected;
        } cases[] = {
            {"start-up", intervals.startupMs, 100},
            {"version check", intervals.versionCheckMs, 15000},
            {"keep-alive", intervals.push.keepAliveMs, 10000},
            {"stall", intervals.push.stallMs, 30000},
            {"first reconnection wait", intervals.push.reconnect.firstMs, 1000},
            {"longest reconnection wait", intervals.push.reconnect.longestMs, 30000},
            {"healthy connection", intervals.push.reconnect.healthyMs, 60000},
            {"reconnection spread in percent", qRound(intervals.push.reconnect.spread * 100), 20},
            {"page open", intervals.pageOpenMs, 10},
            {"delivery tick", intervals.deliveryTickMs, 1},
            {"pop-up open", intervals.popupOpenMs, 100},
            {"pop-up step", intervals.popupStepMs, 100},
            {"pop-up close second", intervals.popupCloseSecondMs, 1000},
            {"first page retry", intervals.recovery.firstRetryMs, 2000},
            {"longest page retry", intervals.recovery.longestRetryMs, 60000},
            {"page process ending again", intervals.recovery.rendererAgainMs, 30000},
            {"drop warning", intervals.dropWarningMs, 10000},
            {"heap trim", intervals.heapTrimMs, 2000},
        };
        for (const auto& c : cases)
            QVERIFY2(c.nActual == c.nExpected,
                     qPrintable(QStringLiteral("%1: %2, not %3").arg(QLatin1String(c.name)).arg(c.nActual).arg(c.nExpected)));
    }

    void alarmConfigurationIsReadWhenTheFrameIsMade_data()
    {
        QTest::addColumn<QString>("stored");  // "-": nothing stored
        QTest::addColumn<QString>("config");
        QTest::newRow("nothing stored") << "-" << "<PKT></PKT>";
        QTest::newRow("stored packet") << "<PKT><GBN>9000</GBN><CMD>30</CMD><V>1</V></PKT>"
                                       << "<PKT><GBN>9000</GBN><CMD>30</CMD><V>1</V></PKT>";
        // Read back as a packet from text, so a stored '%' comes back fullwidth.
        QTest::newRow("percent") << "<PKT><P>50%</P></PKT>" << "<PKT><P>50％</P></PKT>";
    }

    void alarmConfigurationIsReadWhenTheFrameIsMade()
    {
        QFETCH(QString, stored);
        QFETCH(QString, config);
        if (stored != QLatin1String("-"))
            QVERIFY(theApp().Profile().WriteString(QStringLiteral("ALARM"), QStringLiteral("CFG"), stored));
        theApp().CreateMainFrame();
        QCOMPARE(Main()->AlarmConfig().GetText(), config);
        // The stored value is a file of the user's, not memory of this process.
        QSettings file(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Zintar/Zintar.conf"),
                       QSettings::IniFormat);
        QCOMPARE(file.value(QStringLiteral("ALARM/CFG"), QStringLiteral("-")).toString(), stored);
        file.remove(QStringLiteral("ALARM/CFG"));
    }
};

ZINTAR_TEST_MAIN(AppShellTest)
#include "AppShellTest.moc"
