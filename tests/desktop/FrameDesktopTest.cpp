// Browser frames under a real window manager: minimise, maximise and restore
// at the page's request, a page-driven move with the mouse, a linked frame
// following its parent, opacity and the attention flag.

#include "FixtureServer.h"
#include "PageScript.h"
#include "TestMain.h"
#include "Wait.h"
#include "X11Tools.h"

#include "app/AppSettings.h"
#include "browser/PageWindow.h"
#include "browser/PageWindowView.h"
#include "packet/Packet.h"
#include "web/WebProfile.h"
#include "web/BrowserView.h"
#include "web/PageHandler.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

using namespace X11Tools;

class FrameDesktopTest : public QObject
{
    Q_OBJECT

    FixtureServer m_server;

    PageWindow* Open(const QString& strTitle, const QString& strGeometry = QString())
    {
        auto* pFrame = new PageWindow(theApp().Context());
        pFrame->CreateFromPacket(Packet(QStringLiteral("<PKT><TP>3</TP><DLGTIT>%1</DLGTIT><URL>requests.html</URL>%2</PKT>")
                                             .arg(strTitle, strGeometry)));
        pFrame->show();
        if (!WaitFor([&] { return pFrame->View()->Browser() && !pFrame->View()->Browser()->IsLoading(); }, 15000))
            return nullptr;
        WaitFor([&] { return WindowOf(pFrame) != 0; }, 5000);
        return pFrame;
    }

    static quint64 WindowOf(PageWindow* pFrame)
    {
        return VisibleWindows(QCoreApplication::applicationPid(), QLatin1Char('^') + pFrame->windowTitle() + QLatin1Char('$'))
            .value(0);
    }

    static void Send(PageWindow* pFrame, const QString& strText)
    {
        const QString strJs = QString::fromUtf8(QJsonDocument(QJsonArray{strText}).toJson(QJsonDocument::Compact));
        RunAndWait(pFrame->View()->Browser()->page(), QStringLiteral("send(%1[0])").arg(strJs));
    }

    static QStringList Received(PageWindow* pFrame)
    {
        return RunAndWait(pFrame->View()->Browser()->page(), QStringLiteral("window.received")).toStringList();
    }


private Q_SLOTS:
    void initTestCase()
    {
        m_server.ServeTheProgram();
        theApp().CreateMainFrame();
    }

    void cleanup()
    {
        DeleteAllPageWindows();
    }

    void minimiseMaximiseRestore()
    {
        PageWindow* pFrame = Open(QStringLiteral("states"), QStringLiteral("<XX>100</XX><YY>50</YY>"));
        QVERIFY(pFrame);
        const quint64 nWindow = WindowOf(pFrame);
        QVERIFY(nWindow);
        const QString strRestore = QStringLiteral("<PKT><GBN>9000</GBN><CMD>3</CMD></PKT>");

        Send(pFrame, QStringLiteral("<PKT><GBN>9000</GBN><CMD>2</CMD></PKT>"));
        ZTRY_VERIFY(HasState(nWindow, "_NET_WM_STATE_HIDDEN"));
        // Minimised: restored, without an answer.
        Send(pFrame, strRestore);
        ZTRY_VERIFY(!HasState(nWindow, "_NET_WM_STATE_HIDDEN"));
        ZTRY_COMPARE(VisibleWindows(QCoreApplication::applicationPid(), QStringLiteral("^states$")).size(), 1);

        Send(pFrame, strRestore);
        ZTRY_VERIFY(HasState(nWindow, "_NET_WM_STATE_MAXIMIZED_VERT") && HasState(nWindow, "_NET_WM_STATE_MAXIMIZED_HORZ"));
        ZTRY_COMPARE(Geometry(nWindow).height(), WorkArea().height());
        ZTRY_COMPARE(Received(pFrame), QStringList{"<PKT><GBN>9000</GBN><CMD>3</CMD><WND>MAXIMIZE</WND></PKT>"});

        Send(pFrame, strRestore);
        ZTRY_VERIFY(!HasState(nWindow, "_NET_WM_STATE_MAXIMIZED_VERT"));
        ZTRY_COMPARE(Geometry(nWindow), QRect(100, 50, 1200, 770));
        ZTRY_COMPARE(Received(pFrame).size(), 2);
        QCOMPARE(Received(pFrame).last(), QStringLiteral("<PKT><GBN>9000</GBN><CMD>3</CMD><WND>NORMAL</WND></PKT>"));
    }

    // The page's mousedown asks for a move (command 10) or a resize (11 to
    // 18); the window then follows the held mouse button.
    void pageDrivenMoveAndResize_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QRect>("result");
        QTest::newRow("move") << 10 << QRect(300, 150, 1200, 770);
        QTest::newRow("resize from the bottom-right corner") << 14 << QRect(100, 50, 1400, 870);
        // Narrower than a frame may be: the window manager keeps the minimum size.
        QTest::newRow("resize from the left edge, held at the minimum") << 17 << QRect(100, 50, 1200, 770);
    }

    void pageDrivenMoveAndResize()
    {
        QFETCH(int, command);
        QFETCH(QRect, result);
        PageWindow* pFrame = Open(QStringLiteral("mover"), QStringLiteral("<XX>100</XX><YY>50</YY>"));
        QVERIFY(pFrame);
        const quint64 nWindow = WindowOf(pFrame);
        ZTRY_COMPARE(Geometry(nWindow).topLeft(), QPoint(100, 50));
        RunAndWait(pFrame->View()->Browser()->page(), QStringLiteral("window.dragCommand = %1").arg(command));
        const QPoint start(400, 300);
        // Whatever the window manager still does with the pointer ends first.
        Run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
        Pause(300);
        // The window is active, as after the user's first click on it.
        Run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(nWindow)});
        Run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(start.x()), QString::number(start.y())});
        Pause(200);
        Run(QStringLiteral("xdotool"), {QStringLiteral("mousedown"), QStringLiteral("1")});
        // The page saw the press; its request then travels to the window.
        int nPressed = 0;
        for (int i = 0; i < 100 && nPressed == 0; ++i) {
            nPressed = RunAndWait(pFrame->View()->Browser()->page(), QStringLiteral("window.pressed || 0")).toInt();
            Pause(50);
        }
        QCOMPARE(nPressed, 1);
        Pause(500);
        for (int i = 1; i <= 10; ++i) {
            Run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(start.x() + 20 * i),
                                            QString::number(start.y() + 10 * i)});
            Pause(50);
        }
        Pause(300);
        Run(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});
        ZTRY_COMPARE(Geometry(nWindow), result);
    }

    // A linked frame goes to its parent's right edge whenever the parent
    // moves, unless following is off.
    void linkedFrameFollows()
    {
        PageWindow* pParent = Open(QStringLiteral("parent"), QStringLiteral("<XX>0</XX><YY>0</YY>"));
        PageWindow* pChild = Open(QStringLiteral("child"), QStringLiteral("<XX>10</XX><YY>300</YY>"));
        QVERIFY(pParent && pChild);
        pChild->LinkTo(pParent);

        Send(pParent, QStringLiteral("<PKT><GBN>9000</GBN><CMD>19</CMD><XX>200</XX><YY>100</YY></PKT>"));
        ZTRY_COMPARE(Geometry(WindowOf(pParent)).topLeft(), QPoint(200, 100));
        ZTRY_COMPARE(Geometry(WindowOf(pChild)).topLeft(), QPoint(1400, 100));

        Send(pChild, QStringLiteral("<PKT><GBN>9000</GBN><CMD>29</CMD><V>0</V></PKT>"));
        Send(pParent, QStringLiteral("<PKT><GBN>9000</GBN><CMD>19</CMD><XX>250</XX><YY>120</YY></PKT>"));
        ZTRY_COMPARE(Geometry(WindowOf(pParent)).topLeft(), QPoint(250, 120));
        Pause(300);
        QCOMPARE(Geometry(WindowOf(pChild)).topLeft(), QPoint(1400, 100));

        // Where the child's corner would leave the screen, it stays.
        Send(pChild, QStringLiteral("<PKT><GBN>9000</GBN><CMD>29</CMD><V>1</V></PKT>"));
        Send(pParent, QStringLiteral("<PKT><GBN>9000</GBN><CMD>19</CMD><XX>700</XX><YY>120</YY></PKT>"));
        ZTRY_COMPARE(Geometry(WindowOf(pParent)).topLeft(), QPoint(700, 120));
        Pause(300);
        QCOMPARE(Geometry(WindowOf(pChild)).topLeft(), QPoint(1400, 100));
    }

    void opacityOnTheWindow()
    {
        PageWindow* pFrame = Open(QStringLiteral("faint"));
        QVERIFY(pFrame);
        const quint64 nWindow = WindowOf(pFrame);
        Send(pFrame, QStringLiteral("<PKT><GBN>9000</GBN><CMD>21</CMD><V>50</V></PKT>"));
        // 127 of 255, as the 32-bit value the compositor reads.
        const QString strHalf = QString::number(qRound64(127.0 / 255.0 * 0xffffffffu));
        ZTRY_COMPARE(Property(nWindow, QStringLiteral("_NET_WM_WINDOW_OPACITY")), strHalf);
        Send(pFrame, QStringLiteral("<PKT><GBN>9000</GBN><CMD>21</CMD><V>100</V></PKT>"));
        ZTRY_VERIFY(Property(nWindow, QStringLiteral("_NET_WM_WINDOW_OPACITY")) != strHalf);
        const QString strOpaque = Property(nWindow, QStringLiteral("_NET_WM_WINDOW_OPACITY"));
        QVERIFY2(strOpaque.isEmpty() || strOpaque == QString::number(0xffffffffu), qPrintable(strOpaque));
    }

    void flashAsksForAttention()
    {
        PageWindow* pFrame = Open(QStringLiteral("flash"), QStringLiteral("<XX>0</XX><YY>0</YY>"));
        QVERIFY(pFrame);
        const quint64 nWindow = WindowOf(pFrame);
        QWidget other;
        other.setWindowTitle(QStringLiteral("other"));
        other.setGeometry(300, 300, 400, 300);
        other.show();
        other.activateWindow();
        ZTRY_VERIFY(ActiveWindow() != nWindow && ActiveWindow() != 0);
        QVERIFY(!HasState(nWindow, "_NET_WM_STATE_DEMANDS_ATTENTION"));
        Send(pFrame, QStringLiteral("<PKT><GBN>9000</GBN><CMD>24</CMD></PKT>"));
        ZTRY_VERIFY(HasState(nWindow, "_NET_WM_STATE_DEMANDS_ATTENTION"));
    }
};

ZINTAR_TEST_MAIN(FrameDesktopTest)
#include "FrameDesktopTest.moc"
