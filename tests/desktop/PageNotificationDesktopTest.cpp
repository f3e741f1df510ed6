// Notifications of pages and of downloads on a real desktop, recorded by a
// notification service of the test's own on the session's private bus: a
// page of the service may notify, and a click on its notification brings the
// page's window forward and reaches the page; a download's end is told, and
// a click on it opens the download folder.

#include "FixtureServer.h"
#include "HeldResponseServer.h"
#include "NotificationServer.h"
#include "PageScript.h"
#include "TestMain.h"
#include "UrlCatcher.h"
#include "Wait.h"

#include "browser/PageWindow.h"
#include "browser/PageWindowView.h"
#include "mainframe/AppShell.h"
#include "mainframe/TrayIcon.h"
#include "web/WebProfile.h"
#include "web/BrowserView.h"
#include "web/DownloadManager.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMenu>

class PageNotificationDesktopTest : public QObject
{
    Q_OBJECT

    FixtureServer m_server;
    NotificationServer m_notifications;
    UrlCatcher m_opened;
    QString m_folder;

    BrowserView* MainPage()
    {
        PageWindow* pFrame = Main()->GetMainBrowserFrame();
        return pFrame && pFrame->View() ? pFrame->View()->Browser() : nullptr;
    }

    bool WaitForNotification(qsizetype nBefore)
    {
        return WaitFor([&] { return m_notifications.Received().size() > nBefore; }, 10000);
    }

    // Chooses the visible item of the tray's menu (or of a submenu) with this text.
    static bool TrayAction(const QString& strText)
    {
        QList<QMenu*> menus{Main()->trayIcon()->Icon()->contextMenu()};
        while (!menus.isEmpty()) {
            for (QAction* pAction : menus.takeFirst()->actions()) {
                if (pAction->menu())
                    menus.append(pAction->menu());
                else if (pAction->isVisible() && pAction->text() == strText) {
                    pAction->trigger();
                    return true;
                }
            }
        }
        return false;
    }

    // Clicks the notification until pred holds: the program learns the
    // notification's number from the service's answer, and a click that
    // comes before that answer is not the program's yet.
    bool ClickUntil(uint nId, const std::function<bool()>& pred)
    {
        return WaitFor([&] {
            m_notifications.Click(nId);
            return WaitFor(pred, 300);
        }, 10000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_notifications.Register(), "the session runs a notification daemon of its own");
        const QString strConfig = qEnvironmentVariable("XDG_CONFIG_HOME");
        m_folder = QDir::cleanPath(strConfig + QStringLiteral("/../내려받기"));
        QVERIFY(QDir().mkpath(m_folder));
        QVERIFY(QDir().mkpath(strConfig));
        QFile dirs(strConfig + QStringLiteral("/user-dirs.dirs"));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOWNLOAD_DIR=\"" + m_folder.toUtf8() + "\"\n");
        dirs.close();
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_opened, "Open");
        m_server.ServeTheProgram();
        theApp().CreateMainFrame();
        QVERIFY(WaitFor([&] { return MainPage() && !MainPage()->IsLoading(); }, 15000));
        Main()->GetMainBrowserFrame()->Navigate(QStringLiteral("browser-asks.html"));
        QVERIFY(WaitFor([&] { return MainPage()->url().path() == QLatin1String("/browser-asks.html") && !MainPage()->IsLoading(); }, 15000));
    }

    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    // new Notification(title, {body}) reaches the desktop as the program's;
    // the user's click on it brings the minimised window back and fires the
    // page's onclick.
    void pageNotificationClicked()
    {
        const qsizetype nBefore = m_notifications.Received().size();
        RunAndWait(MainPage()->page(), QStringLiteral(
            "askNotification().then((p) => { window.answers.permission = p;"
            "  const n = new Notification('새 쪽지', {body: '회의는 3시 < 4시'});"
            "  n.onclick = () => { window.answers.clicked = 'yes'; }; }); true"));
        QVERIFY(WaitForNotification(nBefore));
        QCOMPARE(RunAndWait(MainPage()->page(), QStringLiteral("window.answers.permission")).toString(),
                 QStringLiteral("granted"));
        const NotificationServer::Notification n = m_notifications.Received().at(nBefore);
        QCOMPARE(n.strAppName, QStringLiteral("Zintar"));
        QCOMPARE(n.strSummary, QStringLiteral("새 쪽지"));
        QCOMPARE(n.strBody, QStringLiteral("회의는 3시 &lt; 4시"));
        QVERIFY(n.actions.contains(QStringLiteral("default")));

        PageWindow* pFrame = Main()->GetMainBrowserFrame();
        pFrame->showMinimized();
        ZTRY_VERIFY(pFrame->isMinimized());
        QVERIFY(ClickUntil(n.nId, [&] {
            return RunAndWait(MainPage()->page(), QStringLiteral("window.answers.clicked || ''")).toString()
                == QLatin1String("yes");
        }));
        ZTRY_VERIFY(!pFrame->isMinimized() && pFrame->isVisible());
        ZTRY_VERIFY(pFrame->isActiveWindow());
    }

    // A page's title and body reach the desktop cut to 1,000 characters, as
    // balloons are, and a pair of surrogates at the cut is not split.
    void longPageNotificationIsCut_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("shownTitle");
        QTest::addColumn<QString>("shownBody");
        const QString strLong(200000, u'가');
        const QString strPairAtCut = QString(999, u'a') + QStringLiteral("😀") + QString(5000, u'b');
        QTest::newRow("long title") << strLong << QStringLiteral("짧은 본문")
                                    << QString(1000, u'가') << QStringLiteral("짧은 본문");
        QTest::newRow("long body") << QStringLiteral("짧은 제목") << strLong
                                   << QStringLiteral("짧은 제목") << QString(1000, u'가');
        QTest::newRow("pair at the cut") << strPairAtCut << strPairAtCut
                                         << QString(999, u'a') << QString(999, u'a');
        QTest::newRow("exactly the limit") << QString(1000, u'c') << QString(1000, u'd')
                                           << QString(1000, u'c') << QString(1000, u'd');
    }

    void longPageNotificationIsCut()
    {
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(QString, shownTitle);
        QFETCH(QString, shownBody);
        const qsizetype nBefore = m_notifications.Received().size();
        RunAndWait(MainPage()->page(), QStringLiteral(
            "askNotification().then(() => { new Notification('%1', {body: '%2'}); }); true")
            .arg(title, body));
        QVERIFY(WaitForNotification(nBefore));
        const NotificationServer::Notification n = m_notifications.Received().at(nBefore);
        QCOMPARE(n.strSummary, shownTitle);
        QCOMPARE(n.strBody, shownBody);
    }

    // A finished download is told with its name; the click opens the folder.
    void downloadFinishedOpensFolder()
    {
        const qsizetype nBefore = m_notifications.Received().size();
        RunAndWait(MainPage()->page(), QStringLiteral("downloadNamed()"));
        QVERIFY(WaitForNotification(nBefore));
        const NotificationServer::Notification n = m_notifications.Received().at(nBefore);
        QCOMPARE(n.strSummary, QStringLiteral("다운로드 완료: 보고서 2026.txt"));
        QVERIFY(QFile::exists(m_folder + QStringLiteral("/보고서 2026.txt")));
        QVERIFY(ClickUntil(n.nId, [&] { return !m_opened.m_urls.isEmpty(); }));
        Pause(300);
        QCOMPARE(m_opened.m_urls.size(), 1);
        QCOMPARE(m_opened.m_urls.first(), QUrl::fromLocalFile(m_folder));
    }

    // A transfer that breaks off is told too, with the reason.
    void downloadFailureTold()
    {
        HeldResponseServer held(QByteArray(100 * 1024, 'x'), 50 * 1024,
                                {"Content-Disposition: attachment; filename=\"끊긴 파일.bin\""});
        // The service's own file server.
        m_server.ServeTheProgram({held.Url()});
        const qsizetype nBefore = m_notifications.Received().size();
        RunAndWait(MainPage()->page(), QStringLiteral("download('%1')").arg(held.Url()));
        QVERIFY(WaitFor([&] { return held.RequestCount() > 0; }, 10000));
        ZTRY_VERIFY(!theApp().Web()->Downloads()->ProgressText().isEmpty());
        held.Cut();
        QVERIFY(WaitForNotification(nBefore));
        QCOMPARE(m_notifications.Received().at(nBefore).strSummary,
                 QStringLiteral("다운로드 실패: 끊긴 파일.bin (네트워크 오류)"));
    }

    // Alarms paused from the tray: a page's notification is held like an
    // alarm and counted when the pause ends; the end of a download the user
    // started is still told.
    void pauseHoldsPagesNotificationsOnly()
    {
        QVERIFY(TrayAction(QStringLiteral("1시간")));
        const qsizetype nBefore = m_notifications.Received().size();
        RunAndWait(MainPage()->page(), QStringLiteral(
            "askNotification().then(() => { new Notification('멈춤 중 쪽지', {body: '보이지 않아야 합니다'}); }); true"));
        RunAndWait(MainPage()->page(), QStringLiteral("downloadNamed()"));
        QVERIFY(WaitForNotification(nBefore));
        Pause(500);
        QCOMPARE(m_notifications.Received().size(), nBefore + 1);
        QVERIFY2(m_notifications.Received().at(nBefore).strSummary.startsWith(QStringLiteral("다운로드 완료")),
                 qPrintable(m_notifications.Received().at(nBefore).strSummary));

        QVERIFY(TrayAction(QStringLiteral("알림 다시 받기")));
        QVERIFY(WaitForNotification(nBefore + 1));
        QCOMPARE(m_notifications.Received().at(nBefore + 1).strBody, QStringLiteral("멈춘 동안 알림 1개"));
    }
};

ZINTAR_TEST_MAIN(PageNotificationDesktopTest)
#include "PageNotificationDesktopTest.moc"
