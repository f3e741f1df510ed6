// The tray icon as a StatusNotifierItem (the tray of current desktops): a
// page's balloon reaches the notification daemon with its text.

#include "FixtureServer.h"
#include "TestMain.h"
#include "Wait.h"
#include "X11Tools.h"

#include "app/AppSettings.h"
#include "mainframe/MainFrame.h"
#include "packet/Packet.h"
#include "packet/PacketEvent.h"
#include "web/ClientApp.h"
#include "web/ClientHandler.h"

using namespace X11Tools;

class TraySniDesktopTest : public QObject
{
    Q_OBJECT

    FixtureServer m_server;

private Q_SLOTS:
    void balloonReachesTheNotificationDaemon()
    {
        QCOMPARE(qEnvironmentVariable("ZINTAR_TRAY"), QStringLiteral("sni"));
        AppSettings settings;
        settings.strStartUrl = m_server.BaseUrl();
        theApp().SetSettings(settings);
        theApp().CreateMainFrame();
        // The item registers with the session's watcher.
        QVERIFY(WaitFor([] {
            return Run(QStringLiteral("dbus-send"),
                       {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                        QStringLiteral("--dest=org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
                        QStringLiteral("org.freedesktop.DBus.Properties.Get"), QStringLiteral("string:org.kde.StatusNotifierWatcher"),
                        QStringLiteral("string:RegisteredStatusNotifierItems")})
                .contains(QLatin1String("StatusNotifierItem"));
        }, 10000));

        CPacket packet(QStringLiteral("<PKT><GBN>9000</GBN><CMD>26</CMD><MSG>새 쪽지가 왔습니다 abc</MSG></PKT>"));
        PacketEvent event(&packet, PacketEvent::ROUTE_WINDOW, theApp().GetMainFrame());
        QCoreApplication::sendEvent(theApp().GetMainFrame(), &event);
        QVERIFY(WaitFor([] { return Run(QStringLiteral("dunstctl"), {QStringLiteral("count"), QStringLiteral("displayed")}).toInt() >= 1; },
                        10000));
        Run(QStringLiteral("dunstctl"), {QStringLiteral("close-all")});
        QString strHistory;
        QVERIFY(WaitFor([&] {
            strHistory = Run(QStringLiteral("dunstctl"), {QStringLiteral("history")});
            return strHistory.contains(QStringLiteral("새 쪽지가 왔습니다 abc"));
        }, 5000));
    }
};

ZINTAR_TEST_MAIN(TraySniDesktopTest)
#include "TraySniDesktopTest.moc"
