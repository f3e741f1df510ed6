// Full screen under a real window manager: a click into a page of the
// service that asks for full screen makes its frame cover the whole screen,
// panel and all, though a frame is otherwise kept above the panel; Esc gives
// the frame back at its place and size.

#include "FixtureServer.h"
#include "PageScript.h"
#include "TestMain.h"
#include "Wait.h"
#include "X11Tools.h"

#include "browser/PageWindow.h"
#include "browser/PageWindowView.h"
#include "mainframe/AppShell.h"
#include "packet/Packet.h"
#include "web/BrowserView.h"

#include <QColor>
#include <QScreen>

using namespace X11Tools;

class FullScreenDesktopTest : public QObject
{
    Q_OBJECT

    FixtureServer m_server;


private Q_SLOTS:
    void initTestCase()
    {
        m_server.ServeTheProgram();
        theApp().CreateMainFrame();
        // The main window that the program opens would lie over the test's.
        QVERIFY(WaitFor([] { return !theApp().GetMainFrame()->Frames().empty(); }, 10000));
        theApp().GetMainFrame()->GetMainBrowserFrame()->hide();
    }

    void clickEntersEscLeaves()
    {
        auto* pFrame = new PageWindow(theApp().Context());
        pFrame->CreateFromPacket(Packet(QStringLiteral(
            "<PKT><TP>3</TP><DLGTIT>full</DLGTIT><URL>browser-asks.html</URL><XX>30</XX><YY>20</YY></PKT>")));
        pFrame->show();
        QVERIFY(WaitFor([&] { return pFrame->View()->Browser() && !pFrame->View()->Browser()->IsLoading(); }, 15000));
        const quint64 nWindow = WaitForWindow(QCoreApplication::applicationPid(), QStringLiteral("^full$"));
        QVERIFY(nWindow);
        ZTRY_COMPARE(Geometry(nWindow), QRect(30, 20, 1200, 770));
        BrowserView* pBrowser = pFrame->View()->Browser();
        RunAndWait(pBrowser->page(), QStringLiteral(
            "document.getElementById('box').onclick = () => document.getElementById('box').requestFullscreen(); true"));
        const QRect box(RunAndWait(pBrowser->page(), QStringLiteral("document.getElementById('box').getBoundingClientRect().left")).toInt(),
                        RunAndWait(pBrowser->page(), QStringLiteral("document.getElementById('box').getBoundingClientRect().top")).toInt(),
                        20, 20);
        const QPoint at = pBrowser->mapToGlobal(box.center());
        Run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                        QStringLiteral("click"), QStringLiteral("1")});

        ZTRY_VERIFY_WITH_TIMEOUT(HasState(nWindow, "_NET_WM_STATE_FULLSCREEN"), 10000);
        const QRect screen = pFrame->screen()->geometry();
        QVERIFY2(screen.height() > WorkArea().height(), "the panel takes part of the screen");
        ZTRY_COMPARE(Geometry(nWindow), screen);
        ZTRY_VERIFY(RunAndWait(pBrowser->page(), QStringLiteral("document.fullscreenElement !== null")).toBool());
        // The page is laid out anew for the screen (inside the frame's
        // one-pixel border).
        ZTRY_VERIFY(RunAndWait(pBrowser->page(), QStringLiteral("window.innerWidth")).toInt() >= screen.width() - 2);
        ZTRY_VERIFY(RunAndWait(pBrowser->page(), QStringLiteral(
            "document.getElementById('box').getBoundingClientRect().width === window.innerWidth")).toBool());
        // On screen the element covers the panel's corner too.
        const QPoint corner(screen.width() - 5, screen.height() - 5);
        ZTRY_COMPARE(Screenshot(QStringLiteral("full-screen")).pixelColor(corner), QColor(0, 128, 128));

        QVERIFY(PressKey(nWindow, QStringLiteral("Escape")));
        ZTRY_VERIFY_WITH_TIMEOUT(!HasState(nWindow, "_NET_WM_STATE_FULLSCREEN"), 10000);
        ZTRY_COMPARE(Geometry(nWindow), QRect(30, 20, 1200, 770));
        ZTRY_VERIFY(RunAndWait(pBrowser->page(), QStringLiteral("document.fullscreenElement === null")).toBool());
        delete pFrame;
    }
};

ZINTAR_TEST_MAIN(FullScreenDesktopTest)
#include "FullScreenDesktopTest.moc"
