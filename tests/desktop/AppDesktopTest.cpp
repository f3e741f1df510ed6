// The program on a real desktop (Xvfb, openbox, compositor, tray host): what
// its main window looks like, and what a second start does.

#include "Wait.h"
#include "FixtureServer.h"
#include "X11Tools.h"
#include "ZintarProcess.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>

using namespace X11Tools;

namespace {
const QString kMainTitle = QStringLiteral("^Zintar$");
constexpr QRgb kPageColour = qRgb(31, 122, 140);

} // namespace

class AppDesktopTest : public QObject
{
    Q_OBJECT

    FixtureServer m_server;
    ZintarProcess::Home m_home;
    std::unique_ptr<ZintarProcess> m_first;
    quint64 m_mainWindow = 0;

    bool WaitLoaded()
    {
        return WaitFor([&] { return !m_server.RequestsFor(QStringLiteral("/report/loaded")).isEmpty(); },
                               20000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_first = std::make_unique<ZintarProcess>(m_home);
        m_first->Start({QStringLiteral("--start-url"), m_server.BaseUrl() + QStringLiteral("colour.html")});
        m_mainWindow = WaitForWindow(m_first->Pid(), kMainTitle, 30000);
        QVERIFY2(m_mainWindow, m_first->Output().constData());
        QVERIFY(WaitLoaded());
    }

    void cleanupTestCase()
    {
        QVERIFY(m_first->Stop());
        QCOMPARE(m_first->Process().exitCode(), 0);
    }

    // Borderless, 1200 x 770, centred in the work area above the panel, and
    // the page fills it.
    void mainWindowIsBorderlessAndCentred()
    {
        const QRect work = WorkArea();
        QVERIFY2(work.height() < 800, "the tray host's panel shrinks the work area");
        QCOMPARE(Property(m_mainWindow, QStringLiteral("_NET_FRAME_EXTENTS")), QStringLiteral("0, 0, 0, 0"));
        const QRect expected((work.x() + work.width() - 1200) / 2, (work.y() + work.height() - 770) / 2, 1200, 770);
        ZTRY_COMPARE(Geometry(m_mainWindow), expected);

        QImage shot;
        QVERIFY(WaitFor([&] {
            shot = Screenshot(QStringLiteral("main-window"));
            return !shot.isNull() && NearColour(shot.pixel(expected.center()), kPageColour);
        }, 10000));
        // Corner to corner: no frame, no title bar.
        QVERIFY(NearColour(shot.pixel(expected.topLeft() + QPoint(2, 2)), kPageColour));
        QVERIFY(NearColour(shot.pixel(expected.bottomRight() - QPoint(2, 2)), kPageColour));
        QVERIFY(!NearColour(shot.pixel(expected.topLeft() - QPoint(3, 3)), kPageColour));
    }

    // A second start says the program runs already, ends once the user has
    // confirmed, and brings the running program's window to the front.
    void secondInstanceShowsTheFirst()
    {
        QWidget other;
        other.setWindowTitle(QStringLiteral("another program"));
        other.setGeometry(100, 100, 600, 400);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        ZTRY_VERIFY(ActiveWindow() != m_mainWindow);

        ZintarProcess second(m_home);
        second.Start({QStringLiteral("--start-url"), m_server.BaseUrl() + QStringLiteral("colour.html")});
        const quint64 nBox = WaitForWindow(second.Pid(), kMainTitle);
        QVERIFY2(nBox, second.Output().constData());
        // Only the message box: the second start opens no window of its own.
        QCOMPARE(VisibleWindows(second.Pid(), QStringLiteral(".*")).size(), 1);
        QVERIFY(Geometry(nBox).width() < 600);
        QVERIFY(second.Process().state() == QProcess::Running);  // waits for the user

        QElapsedTimer sinceConfirmed;
        QVERIFY(PressKey(nBox, QStringLiteral("Return")));
        sinceConfirmed.start();
        QVERIFY(second.WaitFinished(5000));
        const qint64 nExitMs = sinceConfirmed.elapsed();
        QVERIFY2(nExitMs < 1000, qPrintable(QStringLiteral("ended %1 ms after the confirmation").arg(nExitMs)));
        QCOMPARE(second.Process().exitCode(), 0);

        ZTRY_COMPARE_WITH_TIMEOUT(ActiveWindow(), m_mainWindow, 5000);
        QCOMPARE(PidOf(ActiveWindow()), m_first->Pid());
        QCOMPARE(m_server.RequestsFor(QStringLiteral("/report/loaded")).size(), 1);  // the first page only
    }

    // Started with the session there is no terminal to read: a refused
    // start also says so in a box, and ends with status 2 once confirmed.
    void refusedStartShowsItsReason()
    {
        ZintarProcess::Home home;
        ZintarProcess refused(home);
        refused.Start({QStringLiteral("--start-url"), QStringLiteral("ftp://127.0.0.1/")});
        const quint64 nBox = WaitForWindow(refused.Pid(), kMainTitle);
        QVERIFY(nBox);
        QCOMPARE(VisibleWindows(refused.Pid(), QStringLiteral(".*")).size(), 1);
        QVERIFY(refused.Process().state() == QProcess::Running);  // waits for the user
        Screenshot(QStringLiteral("refused-start"));
        QVERIFY(PressKey(nBox, QStringLiteral("Return")));
        QVERIFY(refused.WaitFinished(5000));
        QCOMPARE(refused.Process().exitCode(), 2);
        const QByteArray out = refused.Output();
        QVERIFY2(out.contains("ftp://127.0.0.1/"), out.constData());
    }

    // With a runtime folder that cannot hold the lock, both starts take the
    // same place instead: the second one still finds the first, says so and
    // ends, and only one program runs on the profile.
    void secondInstanceFoundWithReadOnlyRuntimeFolder()
    {
        ZintarProcess::Home home;
        if (!home.MakeRuntimeReadOnly())
            QSKIP("this file system cannot make a folder read-only for root");
        const QStringList args{QStringLiteral("--start-url"), m_server.BaseUrl() + QStringLiteral("colour.html")};
        const qsizetype nLoads = m_server.RequestsFor(QStringLiteral("/report/loaded")).size();
        ZintarProcess first(home);
        first.Start(args);
        QVERIFY2(WaitForWindow(first.Pid(), kMainTitle, 30000), first.Output().constData());
        ZTRY_COMPARE_WITH_TIMEOUT(m_server.RequestsFor(QStringLiteral("/report/loaded")).size(), nLoads + 1, 20000);

        ZintarProcess second(home);
        second.Start(args);
        const quint64 nBox = WaitForWindow(second.Pid(), kMainTitle);
        QVERIFY2(nBox, second.Output().constData());
        QVERIFY(PressKey(nBox, QStringLiteral("Return")));
        QVERIFY(second.WaitFinished(5000));
        QCOMPARE(second.Process().exitCode(), 0);
        QCOMPARE(m_server.RequestsFor(QStringLiteral("/report/loaded")).size(), nLoads + 1);
        QVERIFY(first.Stop());
    }
};

QTEST_MAIN(AppDesktopTest)
#include "AppDesktopTest.moc"
