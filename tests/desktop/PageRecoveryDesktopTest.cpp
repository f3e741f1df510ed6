// The program started while its service is down, on a real desktop: the
// main window shows the program's own notice (looked at in a screenshot),
// and the start page comes by itself once the service is there.

#include "FixtureServer.h"
#include "Wait.h"
#include "X11Tools.h"
#include "ZintarProcess.h"

#include <QTcpServer>
#include <QTest>

using namespace X11Tools;

namespace {

const QString kMainTitle = QStringLiteral("^Zintar$");
constexpr QRgb kPageColour = qRgb(31, 122, 140);
constexpr QRgb kNoticeColour = qRgb(0xf3, 0xf4, 0xf6);
constexpr QRgb kRetryColour = qRgb(0x2b, 0x5f, 0xab);

} // namespace

class PageRecoveryDesktopTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startPageComesOnceTheServiceIsThere()
    {
        quint16 nPort = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            nPort = probe.serverPort();
        }
        ZintarProcess::Home home;
        ZintarProcess zintar(home);
        zintar.Start({QStringLiteral("--start-url"), QStringLiteral("http://127.0.0.1:%1/colour.html").arg(nPort)});
        QVERIFY(WaitForWindow(zintar.Pid(), kMainTitle, 30000));
        X11Tools::Run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("300")});

        // The notice fills the window: its plain background, the accent of
        // 다시 시도 in the middle, and nothing of the engine's own page. The
        // window is looked up each time: its native window is made anew
        // when the browser arrives.
        quint64 nWindow = 0;
        QRect window;
        QImage shot;
        QVERIFY(WaitFor([&] {
            const QList<quint64> windows = VisibleWindows(zintar.Pid(), kMainTitle);
            nWindow = windows.size() == 1 ? windows.front() : 0;
            window = nWindow ? Geometry(nWindow) : QRect();
            if (window.width() < 100)
                return false;
            shot = Screenshot(QStringLiteral("load-failure-notice"));
            return !shot.isNull() && NearColour(shot.pixel(window.topLeft() + QPoint(40, 40)), kNoticeColour)
                && CountColour(shot, window, kRetryColour) > 200;
        }, 15000));
        QVERIFY(NearColour(shot.pixel(window.bottomRight() - QPoint(40, 40)), kNoticeColour));
        // And the failure is in the log, once.
        QByteArray log;
        QVERIFY(WaitFor([&] { return (log += zintar.Output()).contains("page load failed"); }, 5000));
        QVERIFY2(log.contains("ERR_CONNECTION_REFUSED"), log.constData());

        FixtureServer late(nPort);
        // The attempts come after 2, 4, 8 … s: the page is there well within
        // the second wait after the server started.
        QVERIFY(WaitFor([&] { return !late.RequestsFor(QStringLiteral("/report/loaded")).isEmpty(); }, 15000));
        QVERIFY(WaitFor([&] {
            shot = Screenshot(QStringLiteral("page-after-notice"));
            return !shot.isNull() && NearColour(shot.pixel(window.center()), kPageColour);
        }, 10000));
        QCOMPARE(CountColour(shot, window, kRetryColour), 0);
        QCOMPARE(Geometry(nWindow), window);
        QVERIFY(zintar.Stop());
    }
};

QTEST_MAIN(PageRecoveryDesktopTest)
#include "PageRecoveryDesktopTest.moc"
