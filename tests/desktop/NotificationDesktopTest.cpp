// Balloons as desktop notifications, seen from outside the real program: an
// XEmbed tray (whose own bubble Qt would draw) and a notification service of
// the test's own on the session bus. The balloon goes to the service with the
// program's name, icon and desktop entry; a click on it brings the main
// window back, as a click on the tray icon does.

#include "NotificationServer.h"
#include "PushedProgram.h"
#include "Wait.h"
#include "X11Tools.h"

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace X11Tools;

class NotificationDesktopTest : public QObject
{
    Q_OBJECT

    NotificationServer m_notifications;
    QTemporaryDir m_noSystemData;
    PushedProgram m_program;

    // The notifications received since the first n.
    bool WaitForNotification(qsizetype nBefore)
    {
        return WaitFor([&] { return m_notifications.Received().size() > nBefore; }, 20000);
    }

    bool MainWindowVisible()
    {
        return VisibleWindows(m_program.Pid(), QStringLiteral("^Zintar$")).contains(m_program.MainWindow());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(qEnvironmentVariable("ZINTAR_TRAY"), QStringLiteral("xembed"));
        QVERIFY2(m_notifications.Register(), "the session runs a notification daemon of its own");
        // Nothing of an installed copy of the program is seen (its icon in
        // the system's icon theme): the program is run from the build folder.
        QProcessEnvironment env;
        env.insert(QStringLiteral("XDG_DATA_DIRS"), m_noSystemData.path());
        QVERIFY2(m_program.Start(env), m_program.Output().constData());
    }

    void cleanupTestCase()
    {
        QVERIFY(m_program.Process().Stop());
        QCOMPARE(m_program.Process().Process().exitCode(), 0);
    }

    // The service gets the balloon's text as the body (as text, not markup),
    // the program's name as the title, and everything the desktop needs to show and group it.
    void balloonGoesToTheNotificationService()
    {
        const qsizetype nBefore = m_notifications.Received().size();
        const qsizetype nWindowsBefore = VisibleWindows(m_program.Pid(), QStringLiteral(".*")).size();
        m_program.Push(QStringLiteral("<PKT><GBN>9000</GBN><CMD>26</CMD><MSG>새 쪽지: 1 < 2 & <b>3</b></MSG></PKT>"));
        QVERIFY(WaitForNotification(nBefore));
        const NotificationServer::Notification n = m_notifications.Received().at(nBefore);
        QCOMPARE(n.strAppName, QStringLiteral("Zintar"));
        // Headed by the program's name, the click labelled by what it does.
        QCOMPARE(n.strSummary, QStringLiteral("Zintar"));
        QCOMPARE(n.strBody, QStringLiteral("새 쪽지: 1 &lt; 2 &amp; &lt;b&gt;3&lt;/b&gt;"));
        QCOMPARE(n.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("zintar"));
        QCOMPARE(n.actions, (QStringList{QStringLiteral("default"), QStringLiteral("열기")}));
        // With no icon in the theme, the service gets the program's picture
        // as a file.
        const QUrl icon(n.strAppIcon);
        QVERIFY2(icon.isLocalFile(), qPrintable(n.strAppIcon));
        QVERIFY2(!QImage(icon.toLocalFile()).isNull(), qPrintable(n.strAppIcon));
        // And the tray draws no bubble of its own beside it.
        QTest::qWait(300);
        QCOMPARE(VisibleWindows(m_program.Pid(), QStringLiteral(".*")).size(), nWindowsBefore);
    }

    // With the main window hidden to the tray, a click on the notification
    // shows it and gives it the focus.
    void clickShowsTheMainWindow()
    {
        m_program.Push(QStringLiteral("<PKT><GBN>9000</GBN><CMD>1</CMD><HIDE>1</HIDE><RELAY>1</RELAY></PKT>"));
        QVERIFY(WaitFor([&] { return !MainWindowVisible(); }, 15000));

        const qsizetype nBefore = m_notifications.Received().size();
        m_program.Push(QStringLiteral("<PKT><GBN>9000</GBN><CMD>26</CMD><MSG>여기를 누르세요</MSG></PKT>"));
        QVERIFY(WaitForNotification(nBefore));
        QTest::qWait(300);
        QVERIFY2(!MainWindowVisible(), "the balloon alone does not show the window");

        m_notifications.Click(m_notifications.Received().at(nBefore).nId);
        QVERIFY(WaitFor([&] { return MainWindowVisible(); }, 15000));
        QVERIFY2(WaitFor([&] { return ActiveWindow() == m_program.MainWindow(); }, 15000),
                 qPrintable(QStringLiteral("active: %1, main: %2").arg(ActiveWindow()).arg(m_program.MainWindow())));
    }

    // A click on a notification of another program does nothing here.
    void otherProgramsClicksAreIgnored()
    {
        m_program.Push(QStringLiteral("<PKT><GBN>9000</GBN><CMD>1</CMD><HIDE>1</HIDE><RELAY>1</RELAY></PKT>"));
        QVERIFY(WaitFor([&] { return !MainWindowVisible(); }, 15000));
        m_notifications.Click(4242);
        QTest::qWait(500);
        QVERIFY(!MainWindowVisible());
    }
};

QTEST_GUILESS_MAIN(NotificationDesktopTest)
#include "NotificationDesktopTest.moc"
