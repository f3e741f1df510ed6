// The main window as a tray program's window, seen from outside the real
// program on a desktop with a window manager and a tray: the window
// manager's close (Alt+F4, a real key) puts it away with its page alive; it
// comes back where the user left it, after hiding and after a restart, and
// inside the screen when it was left off it; a frame a page opens is set off
// from the window that asked; the find bar keeps clear of the page's window
// buttons; started with the session, it stays in the tray.

#include "FixtureServer.h"
#include "PushTestServer.h"
#include "Wait.h"
#include "X11Tools.h"
#include "ZintarProcess.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTest>

#include <memory>

using namespace X11Tools;

namespace {

const QString kMainTitle = QStringLiteral("^Zintar$");
constexpr QRgb kPageColour = qRgb(31, 122, 140);
constexpr QRgb kFramePageColour = qRgb(230, 120, 30);
// What the program sets a frame off by from the window that asked for it.
constexpr int kOffset = 32;

QString Text(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class MainWindowDesktopTest : public QObject
{
    Q_OBJECT

    FixtureServer m_pages;
    PushTestServer m_push;
    std::unique_ptr<ZintarProcess::Home> m_home;
    std::unique_ptr<ZintarProcess> m_program;
    quint64 m_main = 0;

    QStringList Arguments() const
    {
        return {QStringLiteral("--start-url"),
                m_pages.BaseUrl() + QStringLiteral("push.html?port=") + QString::number(m_push.Port())};
    }

    // Loads of the main page (frames' pages report with tags of their own).
    int Loads() const
    {
        int nLoads = 0;
        for (const auto& request : m_pages.RequestsFor(QStringLiteral("/report/loaded")))
            nLoads += request.query == QLatin1String("tag=push");
        return nLoads;
    }

    // Starts the program on the current home and waits for its page, its
    // connection and (unless started in the tray) its window.
    bool Start(const QStringList& extra = {}, bool bWindow = true)
    {
        const int nLoads = Loads();
        const int nConnections = m_push.ConnectionCount();
        m_program = std::make_unique<ZintarProcess>(*m_home);
        m_program->Start(Arguments() + extra);
        if (!WaitFor([&] { return Loads() > nLoads && m_push.ConnectionCount() > nConnections; }, 30000))
            return false;
        m_main = bWindow ? WaitForWindow(m_program->Pid(), kMainTitle, 15000) : 0;
        return !bWindow || m_main;
    }

    bool Stop()
    {
        const bool bStopped = m_program->Stop();
        return bStopped && m_program->Process().exitCode() == 0;
    }

    void Push(const QString& strPacket) { m_push.Write(strPacket.toUtf8() + QByteArray(1, '\0')); }

    // A packet the server pushes that the main page hands back to the
    // server: the page is there and hears the server.
    bool PageAnswers(const QString& strMark)
    {
        const QString strEcho = QStringLiteral("<ECHO>%1</ECHO>").arg(strMark);
        Push(QStringLiteral("<PKT><GBN>555</GBN>%1<RELAY>1</RELAY></PKT>").arg(strEcho));
        return WaitFor([&] { return m_push.Received(m_push.ConnectionCount() - 1).contains(strEcho.toUtf8()); },
                       10000);
    }

    bool IsViewable(quint64 nWindow) const
    {
        return Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(nWindow)})
            .contains(QLatin1String("Map State: IsViewable"));
    }

    // A second start asks the running program for its main window: it says
    // so in a box, which the user confirms.
    bool ShowThroughSecondStart()
    {
        ZintarProcess second(*m_home);
        second.Start(Arguments());
        const quint64 nBox = WaitForWindow(second.Pid(), kMainTitle);
        return nBox && PressKey(nBox, QStringLiteral("Return")) && second.WaitFinished(5000)
            && second.Process().exitCode() == 0;
    }

    // Alt+F4 to the window manager, until the window is off the screen.
    bool CloseWithAltF4(quint64 nWindow)
    {
        return PressWindowManagerKey(nWindow, QStringLiteral("alt+F4"), [&] { return !IsViewable(nWindow); });
    }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<ZintarProcess::Home>();
    }

    void cleanup()
    {
        if (m_program)
            m_program->Stop();
        m_program.reset();
        m_home.reset();
    }

    // Alt+F4 reaches the window manager, which asks the window to close: it
    // is put away, its page not thrown away (not loaded again, still
    // hearing the server), and it comes back with the same page.
    void altF4PutsTheWindowAwayWithItsPage()
    {
        QVERIFY2(Start(), m_program->Output().constData());
        QVERIFY(PageAnswers(QStringLiteral("before")));
        const int nLoads = Loads();

        QVERIFY2(CloseWithAltF4(m_main), "the main window is still on screen");
        QVERIFY(m_program->Process().state() == QProcess::Running);
        QVERIFY(PageAnswers(QStringLiteral("while-hidden")));
        QCOMPARE(Loads(), nLoads);

        QVERIFY(ShowThroughSecondStart());
        const quint64 nShown = WaitForWindow(m_program->Pid(), kMainTitle, 10000);
        QVERIFY(nShown);
        QVERIFY(PageAnswers(QStringLiteral("after")));
        QCOMPARE(Loads(), nLoads);
        QVERIFY(Stop());
    }

    // Moved by the user, the window comes back there after it was put away,
    // and after the program was started anew.
    void placeIsRemembered()
    {
        QVERIFY2(Start(), m_program->Output().constData());
        Run(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), QString::number(m_main), QStringLiteral("50"),
                                        QStringLiteral("30")});
        const QRect moved(50, 30, 1200, 770);
        ZTRY_COMPARE(Geometry(m_main), moved);

        QVERIFY(CloseWithAltF4(m_main));
        QVERIFY(ShowThroughSecondStart());
        m_main = WaitForWindow(m_program->Pid(), kMainTitle, 10000);
        QVERIFY(m_main);
        QCOMPARE(Geometry(m_main), moved);

        QVERIFY(Stop());
        QVERIFY2(Start(), m_program->Output().constData());
        QVERIFY2(Geometry(m_main) == moved, qPrintable(Text(Geometry(m_main))));
        QVERIFY(Stop());
    }

    // A place left off every screen (a screen that has gone) comes back
    // inside the work area, whole.
    void placeOffTheScreenComesBackInside()
    {
        {
            QSettings settings(m_home->ConfigFile(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("MAIN/XX"), 3500);
            settings.setValue(QStringLiteral("MAIN/YY"), 2500);
            settings.setValue(QStringLiteral("MAIN/WW"), 1200);
            settings.setValue(QStringLiteral("MAIN/HH"), 770);
        }
        QVERIFY2(Start(), m_program->Output().constData());
        const QRect work = WorkArea();
        const QRect place = Geometry(m_main);
        QVERIFY2(work.contains(place) && place.size() == QSize(1200, 770),
                 qPrintable(Text(place) + QStringLiteral(" in ") + Text(work)));
        QVERIFY(Stop());
    }

    // A page opens a frame: it is set off from the window that asked, not
    // laid exactly over it; one the server opens stays in the middle, and
    // one whose packet says where goes there.
    void frameIsSetOffFromTheWindowThatAsked()
    {
        QVERIFY2(Start(), m_program->Output().constData());
        const QRect main = Geometry(m_main);
        const QRect work = WorkArea();
        QVERIFY2(main.bottom() + kOffset < work.bottom() && main.right() + kOffset < work.right(),
                 "the screen leaves room for the offset");
        // The server's packet is no command; the page hands it back as one.
        const QString strAsked = QStringLiteral("<PKT><GBN>555</GBN><CMD>20</CMD><DLGTIT>%1</DLGTIT>"
                                                "<URL>%2popup.html</URL>%3<ASKGBN>9000</ASKGBN><RELAY>1</RELAY></PKT>");
        const QString strFrame = QStringLiteral("<PKT><GBN>9000</GBN><CMD>20</CMD><DLGTIT>%1</DLGTIT>"
                                                "<URL>%2colour.html</URL></PKT>");

        Push(strAsked.arg(QStringLiteral("asked"), m_pages.BaseUrl(), QString()));
        const quint64 nAsked = WaitForWindow(m_program->Pid(), QStringLiteral("^asked$"));
        QVERIFY(nAsked);
        ZTRY_COMPARE(Geometry(nAsked), main.translated(kOffset, kOffset));
        QImage shot;
        QVERIFY(WaitFor([&] {
            shot = Screenshot(QStringLiteral("frame-offset"));
            // The new page in front, the asking window's along its top and
            // left edges.
            return !shot.isNull() && NearColour(shot.pixel(main.center()), kFramePageColour, 12)
                && NearColour(shot.pixel(main.topLeft() + QPoint(kOffset / 2, kOffset / 2)), kPageColour, 12);
        }, 10000));

        Push(strFrame.arg(QStringLiteral("server"), m_pages.BaseUrl()));
        const quint64 nServer = WaitForWindow(m_program->Pid(), QStringLiteral("^server$"));
        QVERIFY(nServer);
        ZTRY_COMPARE(Geometry(nServer), main);

        Push(strAsked.arg(QStringLiteral("placed"), m_pages.BaseUrl(), QStringLiteral("<XX>100</XX><YY>60</YY>")));
        const quint64 nPlaced = WaitForWindow(m_program->Pid(), QStringLiteral("^placed$"));
        QVERIFY(nPlaced);
        ZTRY_COMPARE(Geometry(nPlaced).topLeft(), QPoint(100, 60));
        QVERIFY(Stop());
    }

    // Ctrl+F, typed for real: the bar sits at the bottom-right of the page,
    // where no window button of the page is; the top-right corner, where
    // the page draws them, stays the page's.
    void findBarSitsBottomRight()
    {
        QVERIFY2(Start(), m_program->Output().constData());
        const QRect main = Geometry(m_main);
        const QPoint nearBottomRight = main.bottomRight() - QPoint(40, 24);
        const QPoint topRight = main.topRight() + QPoint(-40, 24);
        QImage shot;
        // The page drawn first: before that, any corner is not its colour.
        QVERIFY(WaitFor([&] {
            shot = Screenshot(QStringLiteral("before-find-bar"));
            return !shot.isNull() && NearColour(shot.pixel(nearBottomRight), kPageColour, 12)
                && NearColour(shot.pixel(topRight), kPageColour, 12);
        }, 10000));
        QVERIFY(PressKey(m_main, QStringLiteral("ctrl+f")));
        const bool bShown = WaitFor([&] {
            shot = Screenshot(QStringLiteral("find-bar"));
            return !shot.isNull() && !NearColour(shot.pixel(nearBottomRight), kPageColour, 12);
        }, 10000);
        QVERIFY2(bShown, "no find bar at the bottom right");
        QVERIFY(NearColour(shot.pixel(topRight), kPageColour, 12));
        QVERIFY(NearColour(shot.pixel(main.center()), kPageColour, 12));
        QVERIFY(Stop());
    }

    // Started by the session with a tray there, the main window stays in
    // the tray: no window on screen, the page loaded and hearing the
    // server; asked for, it shows.
    void sessionStartStaysInTheTray()
    {
        const int nLoads = Loads();
        QVERIFY2(Start({QStringLiteral("--tray")}, false), m_program->Output().constData());
        QVERIFY(PageAnswers(QStringLiteral("in-tray")));
        QVERIFY2(VisibleWindows(m_program->Pid(), QStringLiteral("^Zintar$")).isEmpty(),
                 "a window shows at the session's start");
        QVERIFY(ShowThroughSecondStart());
        QVERIFY(WaitForWindow(m_program->Pid(), kMainTitle, 10000));
        QCOMPARE(Loads(), nLoads + 1);
        QVERIFY(Stop());
    }
};

QTEST_GUILESS_MAIN(MainWindowDesktopTest)
#include "MainWindowDesktopTest.moc"
