// The tray icon as a StatusNotifierItem (the tray of current desktops): its
// icon by the theme's name, and a page's balloon reaching the notification
// daemon with its text.

#include "FixtureServer.h"
#include "TestMain.h"
#include "Wait.h"
#include "X11Tools.h"

#include "app/AppSettings.h"
#include "browser/PageWindow.h"
#include "mainframe/AppShell.h"
#include "packet/Packet.h"
#include "web/WebProfile.h"
#include "web/PageHandler.h"

#include <QProcess>
#include <QRegularExpression>

#include <algorithm>

using namespace X11Tools;

class TraySniDesktopTest : public QObject
{
    Q_OBJECT

    FixtureServer m_server;

    // The item's registration with the session's watcher, e.g.
    // "org.kde.StatusNotifierItem-123-1/StatusNotifierItem".
    QString m_item;

    // A property of the program's own item, read by another process while
    // the event loop runs (the program answers it).
    static QString ItemProperty(const QString& strService, const QString& strName)
    {
        QProcess dbusSend;
        dbusSend.start(QStringLiteral("dbus-send"),
                       {QStringLiteral("--session"), QStringLiteral("--print-reply"), QStringLiteral("--dest=") + strService,
                        QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                        QStringLiteral("string:org.kde.StatusNotifierItem"), QStringLiteral("string:") + strName});
        WaitFor([&] { return dbusSend.state() == QProcess::NotRunning; }, 10000);
        return QString::fromUtf8(dbusSend.readAllStandardOutput());
    }

    // The daemon's history once a notification has been shown and closed:
    // the daemon keeps a notification there only once it is closed, which
    // by itself it does seconds later.
    static QString HistoryOnceShown(const QString& strWanted)
    {
        if (!WaitFor([] { return Run(QStringLiteral("dunstctl"), {QStringLiteral("count"), QStringLiteral("displayed")}).toInt() >= 1; },
                     10000))
            return QString();
        Run(QStringLiteral("dunstctl"), {QStringLiteral("close-all")});
        QString strHistory;
        WaitFor([&] {
            strHistory = Run(QStringLiteral("dunstctl"), {QStringLiteral("history")});
            return strHistory.contains(strWanted);
        }, 5000);
        return strHistory;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(qEnvironmentVariable("ZINTAR_TRAY"), QStringLiteral("sni"));
        AppSettings settings;
        settings.startUrl = m_server.BaseUrl();
        theApp().SetSettings(settings);
        theApp().CreateMainFrame();
        // The item registers with the session's watcher.
        const QRegularExpression item(QStringLiteral("\"([^\"]*StatusNotifierItem[^\"]*)\""));
        QVERIFY(WaitFor([&] {
            const QRegularExpressionMatch match = item.match(Run(QStringLiteral("dbus-send"),
                       {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                        QStringLiteral("--dest=org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
                        QStringLiteral("org.freedesktop.DBus.Properties.Get"), QStringLiteral("string:org.kde.StatusNotifierWatcher"),
                        QStringLiteral("string:RegisteredStatusNotifierItems")}));
            m_item = match.captured(1);
            return match.hasMatch();
        }, 10000));
    }

    // With the program's icon in the icon theme (as once installed), the
    // item names it, so the host draws it sharp at its own size; the
    // picture goes along for hosts that take pixels.
    void iconIsNamedFromTheTheme()
    {
        const QString strService = m_item.section(QLatin1Char('/'), 0, 0);
        const QString strName = ItemProperty(strService, QStringLiteral("IconName"));
        QVERIFY2(strName.contains(QLatin1String("string \"zintar\"")), qPrintable(strName));
        const QString strPixmaps = ItemProperty(strService, QStringLiteral("IconPixmap"));
        QVERIFY2(strPixmaps.contains(QLatin1String("int32 16")) || strPixmaps.contains(QLatin1String("int32 22"))
                     || strPixmaps.contains(QLatin1String("int32 32")) || strPixmaps.contains(QLatin1String("int32 48")),
                 qPrintable(strPixmaps.left(300)));
    }

    void balloonReachesTheNotificationDaemon()
    {
        Packet packet(QStringLiteral("<PKT><GBN>9000</GBN><CMD>26</CMD><MSG>새 쪽지가 왔습니다 abc</MSG></PKT>"));
        theApp().GetMainFrame()->FromPage(packet, {Asker::MainPage, theApp().GetMainFrame()->GetMainBrowserFrame(), false});
        QVERIFY(HistoryOnceShown(QStringLiteral("새 쪽지가 왔습니다 abc")).contains(QStringLiteral("새 쪽지가 왔습니다 abc")));
    }

    // A megabyte of text from the server reaches the daemon cut to 1,000
    // characters, so nothing on the way lays out the whole of it.
    void longBalloonIsCut()
    {
        Packet packet(QStringLiteral("<PKT><GBN>9000</GBN><CMD>26</CMD><MSG>%1</MSG></PKT>").arg(QString(1 << 20, u'Z')));
        theApp().GetMainFrame()->FromServer(packet);
        const QString strHistory = HistoryOnceShown(QStringLiteral("ZZZZ"));
        QVERIFY(strHistory.contains(QStringLiteral("ZZZZ")));
        qsizetype nLongest = 0;
        for (const QRegularExpressionMatch& run : QRegularExpression(QStringLiteral("Z+")).globalMatch(strHistory))
            nLongest = std::max(nLongest, run.capturedLength());
        QCOMPARE(nLongest, 1000);
    }
};

ZINTAR_TEST_MAIN(TraySniDesktopTest)
#include "TraySniDesktopTest.moc"
