// Whether alarms can arrive, as the tray shows it, seen from outside the real
// program: its StatusNotifierItem read and its menu clicked over D-Bus as a
// tray host does, a notification service of the test's own, and a push
// server that goes away and comes back. The server out of reach greys the
// icon and says so in the tip (and, after a while, once in a notification);
// a pause from the menu, or the desktop's do-not-disturb, holds pop-ups and
// balloons while packets still reach the pages, and hands back the newest
// pop-up and a count when it ends; the pause lasts across a restart.

#include "NotificationServer.h"
#include "PortalSettings.h"
#include "PushedProgram.h"
#include "StatusNotifierItem.h"
#include "Wait.h"
#include "X11Tools.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

#include <algorithm>

using namespace X11Tools;

namespace {

const QString kDown = QStringLiteral("서버에 연결되어 있지 않습니다");
const QString kBack = QStringLiteral("서버에 다시 연결되었습니다");
const QString kPausedUntil = QStringLiteral("알림 멈춤: ");
const QString kResume = QStringLiteral("알림 다시 받기");

// A picture whose every visible pixel is grey.
bool IsGrey(const QImage& image)
{
    if (image.isNull())
        return false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) > 0 && (qRed(pixel) != qGreen(pixel) || qGreen(pixel) != qBlue(pixel)))
                return false;
        }
    }
    return true;
}

// The pause mark: strong red in the lower right quarter, where the
// program's own picture has none.
bool HasPauseMark(const QImage& image)
{
    for (int y = image.height() / 2; y < image.height(); ++y) {
        for (int x = image.width() / 2; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) > 200 && qRed(pixel) > 150 && qGreen(pixel) < 90 && qBlue(pixel) < 90)
                return true;
        }
    }
    return false;
}

} // namespace

class TrayStateDesktopTest : public QObject
{
    Q_OBJECT

    NotificationServer m_notifications;
    PortalSettings m_portal;
    PushedProgram m_program;
    StatusNotifierItem m_item;
    int m_marks = 0;

    QString Popup(const QString& strTitle) const
    {
        return QStringLiteral("<PKT><GBN>9000</GBN><CMD>22</CMD><URL>%1popup.html</URL><DLGTIT>%2</DLGTIT>"
                              "<CLOSESEC>0</CLOSESEC></PKT>")
            .arg(m_program.Pages().BaseUrl(), strTitle);
    }
    static QString Balloon(const QString& strText)
    {
        return QStringLiteral("<PKT><GBN>9000</GBN><CMD>26</CMD><MSG>%1</MSG></PKT>").arg(strText);
    }

    // A packet that the main page hands back to the server: once the server
    // has it, the page has had every packet pushed before it.
    bool PageHadEverything()
    {
        const QString strMark = QStringLiteral("mark-%1").arg(++m_marks);
        m_program.Push(QStringLiteral("<PKT><GBN>7502</GBN><NOTE>%1</NOTE><RELAY>1</RELAY></PKT>").arg(strMark));
        return WaitFor([&] { return m_program.Received().contains(strMark.toUtf8()); }, 15000);
    }

    QStringList Bodies() const
    {
        QStringList bodies;
        for (const NotificationServer::Notification& n : m_notifications.Received())
            bodies.append(n.strBody);
        return bodies;
    }

    bool WaitForTip(const std::function<bool(const QString&)>& wanted, QString& strTip, int nTimeoutMs = 15000)
    {
        return Poll([&] {
            strTip = m_item.ToolTip();
            return wanted(strTip);
        }, nTimeoutMs);
    }

    bool PopupShown(const QString& strTitle)
    {
        return !VisibleWindows(m_program.Pid(), QLatin1Char('^') + strTitle + QLatin1Char('$')).isEmpty();
    }

    // The icon's picture among the session's screenshots, for a person to look at.
    static void Keep(const QImage& image, const QString& strName)
    {
        const QString strDir = qEnvironmentVariable("ZINTAR_SCREENSHOT_DIR");
        if (!strDir.isEmpty())
            image.scaled(image.size() * 4).save(QDir(strDir).filePath(strName));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(qEnvironmentVariable("ZINTAR_TRAY"), QStringLiteral("sni"));
        QVERIFY2(m_notifications.Register(), "the session runs a notification daemon of its own");
        // A desktop portal without GNOME's notification settings: nothing
        // to hold alarms for.
        QVERIFY(m_portal.Register());
        // Outages short enough to sit through, attempts close together.
        QSettings settings(m_program.Home().ConfigFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Timings/ServerDownShownMs"), 2000);
        settings.setValue(QStringLiteral("Timings/ServerDownNotifiedMs"), 4000);
        settings.setValue(QStringLiteral("Timings/ReconnectFirstMs"), 200);
        settings.setValue(QStringLiteral("Timings/ReconnectLongestMs"), 400);
        settings.sync();
        QVERIFY2(m_program.Start(), m_program.Output().constData());
        QVERIFY(m_item.Find(m_program.Pid()));
    }

    void cleanupTestCase()
    {
        QVERIFY(m_program.Process().Stop());
        QCOMPARE(m_program.Process().Process().exitCode(), 0);
    }

    // "열기" comes first; the pause offers its two lengths, and no way back
    // while nothing is paused.
    void menuOffersOpenAndPause()
    {
        const QStringList labels = m_item.MenuLabels();
        QCOMPARE(labels.value(0), QStringLiteral("열기"));
        QVERIFY2(labels.contains(QStringLiteral("알림 멈춤")), qPrintable(labels.join(QLatin1Char('|'))));
        QVERIFY2(labels.contains(QStringLiteral("  1시간")), qPrintable(labels.join(QLatin1Char('|'))));
        QVERIFY2(labels.contains(QStringLiteral("  내일 아침까지")), qPrintable(labels.join(QLatin1Char('|'))));
        QVERIFY2(!labels.contains(kResume), qPrintable(labels.join(QLatin1Char('|'))));
    }

    // An outage shorter than the wait before it shows leaves icon and tip
    // alone, and says nothing.
    void shortOutageShowsNothing()
    {
        QCOMPARE(m_item.ToolTip(), QStringLiteral("Zintar"));
        const qsizetype nBefore = m_notifications.Received().size();
        const int nConnections = m_program.ConnectionCount();
        m_program.PushServer().Stop();
        // Down for a few attempts, then back.
        Pause(600);
        QVERIFY(m_program.PushServer().Listen());
        bool bShownDown = false;
        QVERIFY(Poll([&] {
            bShownDown = bShownDown || m_item.ToolTip() != QStringLiteral("Zintar") || m_item.IconName() != QStringLiteral("zintar");
            return m_program.ConnectionCount() > nConnections;
        }, 15000));
        QVERIFY(!bShownDown);
        QCOMPARE(m_notifications.Received().size(), nBefore);
    }

    // Down for long: the icon greys, the tip says so and when the next
    // attempt comes, one notification says so however many attempts fail;
    // back: icon and tip return, and one notification says so.
    void longOutageShowsUntilTheServerIsBack()
    {
        const qsizetype nBefore = m_notifications.Received().size();
        const int nConnections = m_program.ConnectionCount();
        m_program.PushServer().Stop();

        QString strTip;
        QVERIFY2(WaitForTip([](const QString& tip) { return tip.contains(kDown); }, strTip), qPrintable(strTip));
        QVERIFY2(QRegularExpression(QStringLiteral("다음 연결 시도: \\d\\d:\\d\\d:\\d\\d")).match(strTip).hasMatch(),
                 qPrintable(strTip));
        QVERIFY(Poll([&] { return m_item.IconName() != QStringLiteral("zintar"); }, 5000));
        const QImage down = m_item.IconPicture();
        QVERIFY2(IsGrey(down), "the icon is greyed");
        Keep(down, QStringLiteral("tray-down.png"));

        QVERIFY(WaitFor([&] { return Bodies().mid(nBefore).contains(kDown); }, 15000));
        const NotificationServer::Notification said = m_notifications.Received().at(Bodies().indexOf(kDown, nBefore));
        QCOMPARE(said.strSummary, QStringLiteral("Zintar"));
        // Several more attempts fail meanwhile (one every 0.4 s at most).
        Pause(2000);
        QCOMPARE(Bodies().mid(nBefore).count(kDown), 1);
        QVERIFY2(!Bodies().mid(nBefore).contains(kBack), qPrintable(Bodies().join(QLatin1Char('|'))));

        QVERIFY(m_program.PushServer().Listen());
        QVERIFY(WaitFor([&] { return m_program.ConnectionCount() > nConnections; }, 15000));
        QVERIFY2(WaitForTip([](const QString& tip) { return tip == QStringLiteral("Zintar"); }, strTip), qPrintable(strTip));
        QVERIFY(Poll([&] { return m_item.IconName() == QStringLiteral("zintar"); }, 5000));
        QVERIFY(WaitFor([&] { return Bodies().mid(nBefore).contains(kBack); }, 15000));
        Pause(500);
        QCOMPARE(Bodies().mid(nBefore).count(kBack), 1);
        QCOMPARE(Bodies().mid(nBefore).count(kDown), 1);
    }

    // Paused for an hour from the menu: pop-ups and balloons are held while
    // the page still gets its packets; resumed, the newest pop-up shows and
    // one balloon counts what was held.
    void pauseHoldsAlarmsUntilResumed()
    {
        QVERIFY(m_item.ClickMenu(QStringLiteral("1시간")));
        QString strTip;
        QVERIFY2(WaitForTip([](const QString& tip) { return tip.contains(kPausedUntil); }, strTip), qPrintable(strTip));
        // Until an hour from now, to the minute either way.
        const QRegularExpressionMatch until = QRegularExpression(QStringLiteral("(\\d\\d):(\\d\\d):\\d\\d까지")).match(strTip);
        QVERIFY2(until.hasMatch(), qPrintable(strTip));
        const QTime wanted = QTime::currentTime().addSecs(3600);
        const QTime shown(until.captured(1).toInt(), until.captured(2).toInt());
        const int nApart = qAbs(QTime(wanted.hour(), wanted.minute()).secsTo(shown));
        QVERIFY2(std::min(nApart, 86400 - nApart) <= 60, qPrintable(strTip));
        QVERIFY(Poll([&] { return m_item.MenuLabels().contains(kResume); }, 5000));
        QVERIFY(Poll([&] { return HasPauseMark(m_item.IconPicture()); }, 5000));
        Keep(m_item.IconPicture(), QStringLiteral("tray-paused.png"));

        const qsizetype nBefore = m_notifications.Received().size();
        m_program.Push(Popup(QStringLiteral("첫 알람")));
        m_program.Push(Balloon(QStringLiteral("멈춤 중 풍선")));
        m_program.Push(Popup(QStringLiteral("둘째 알람")));
        QVERIFY2(PageHadEverything(), "packets reach the page while paused");
        // A pop-up is on screen right after its packet, before its page.
        Pause(1000);
        QVERIFY(!PopupShown(QStringLiteral("첫 알람")));
        QVERIFY(!PopupShown(QStringLiteral("둘째 알람")));
        QCOMPARE(m_notifications.Received().size(), nBefore);

        QVERIFY(m_item.ClickMenu(kResume));
        QVERIFY(Poll([&] { return PopupShown(QStringLiteral("둘째 알람")); }, 15000));
        QVERIFY(WaitFor([&] { return Bodies().mid(nBefore).contains(QStringLiteral("멈춘 동안 알림 3개")); }, 15000));
        Pause(500);
        QVERIFY(!PopupShown(QStringLiteral("첫 알람")));
        QCOMPARE(Bodies().mid(nBefore), QStringList{QStringLiteral("멈춘 동안 알림 3개")});
        QVERIFY2(WaitForTip([](const QString& tip) { return tip == QStringLiteral("Zintar"); }, strTip), qPrintable(strTip));
        QVERIFY(!m_item.MenuLabels().contains(kResume));

        // Not paused: shown as it comes.
        m_program.Push(Balloon(QStringLiteral("멈춤 뒤 풍선")));
        QVERIFY(WaitFor([&] { return Bodies().contains(QStringLiteral("멈춤 뒤 풍선")); }, 15000));
    }

    // Paused until the morning, the program ends and starts again: still
    // paused. With the desktop's do-not-disturb on meanwhile (read at the
    // start), resuming the user's pause still holds; turning it off lets
    // the held pop-up through.
    void pauseLastsAcrossARestart()
    {
        QVERIFY(m_item.ClickMenu(QStringLiteral("내일 아침까지")));
        QString strTip;
        QVERIFY2(WaitForTip([](const QString& tip) { return tip.contains(QStringLiteral("08:00:00까지")); }, strTip),
                 qPrintable(strTip));

        QVERIFY(m_program.Process().Stop());
        m_notifications.SetInhibited(true);
        QVERIFY2(m_program.Start(), m_program.Output().constData());
        QVERIFY(m_item.Find(m_program.Pid()));
        QVERIFY2(WaitForTip([](const QString& tip) { return tip.contains(QStringLiteral("08:00:00까지")); }, strTip),
                 qPrintable(strTip));

        const qsizetype nBefore = m_notifications.Received().size();
        m_program.Push(Popup(QStringLiteral("다시 시작한 뒤 알람")));
        QVERIFY(PageHadEverything());
        Pause(1000);
        QVERIFY(!PopupShown(QStringLiteral("다시 시작한 뒤 알람")));

        QVERIFY(m_item.ClickMenu(kResume));
        QVERIFY2(WaitForTip([](const QString& tip) { return tip.contains(QStringLiteral("방해 금지")); }, strTip),
                 qPrintable(strTip));
        Pause(1000);
        QVERIFY2(!PopupShown(QStringLiteral("다시 시작한 뒤 알람")), "the desktop's do-not-disturb still holds it");

        m_notifications.SetInhibited(false);
        QVERIFY(Poll([&] { return PopupShown(QStringLiteral("다시 시작한 뒤 알람")); }, 15000));
        QVERIFY(WaitFor([&] { return Bodies().mid(nBefore).contains(QStringLiteral("멈춘 동안 알림 1개")); }, 15000));
        QVERIFY2(WaitForTip([](const QString& tip) { return tip == QStringLiteral("Zintar"); }, strTip), qPrintable(strTip));
    }

    // The desktop's do-not-disturb turned on while the program runs holds
    // pop-ups and balloons like a pause, and turned off lets them through.
    void doNotDisturbHoldsAlarms()
    {
        m_notifications.SetInhibited(true);
        QString strTip;
        QVERIFY2(WaitForTip([](const QString& tip) { return tip.contains(QStringLiteral("방해 금지")); }, strTip),
                 qPrintable(strTip));
        const qsizetype nBefore = m_notifications.Received().size();
        m_program.Push(Popup(QStringLiteral("방해 금지 중 알람")));
        m_program.Push(Balloon(QStringLiteral("방해 금지 중 풍선")));
        QVERIFY(PageHadEverything());
        Pause(1000);
        QVERIFY(!PopupShown(QStringLiteral("방해 금지 중 알람")));
        QCOMPARE(m_notifications.Received().size(), nBefore);
        // Not the user's pause: there is nothing to resume from the menu.
        QVERIFY(!m_item.MenuLabels().contains(kResume));

        m_notifications.SetInhibited(false);
        QVERIFY(Poll([&] { return PopupShown(QStringLiteral("방해 금지 중 알람")); }, 15000));
        QVERIFY(WaitFor([&] { return Bodies().mid(nBefore).contains(QStringLiteral("멈춘 동안 알림 2개")); }, 15000));
        QVERIFY2(WaitForTip([](const QString& tip) { return tip == QStringLiteral("Zintar"); }, strTip), qPrintable(strTip));
    }

    // GNOME's do-not-disturb, which turns its banners off, read through the
    // desktop portal: the same.
    void gnomeBannersOffHoldAlarms()
    {
        const QString strGroup = QStringLiteral("org.gnome.desktop.notifications");
        m_portal.Set(strGroup, QStringLiteral("show-banners"), false);
        QString strTip;
        QVERIFY2(WaitForTip([](const QString& tip) { return tip.contains(QStringLiteral("방해 금지")); }, strTip),
                 qPrintable(strTip));
        const qsizetype nBefore = m_notifications.Received().size();
        m_program.Push(Popup(QStringLiteral("배너 꺼짐 중 알람")));
        QVERIFY(PageHadEverything());
        Pause(1000);
        QVERIFY(!PopupShown(QStringLiteral("배너 꺼짐 중 알람")));

        // Another key of the group changes nothing.
        m_portal.Set(strGroup, QStringLiteral("show-in-lock-screen"), true);
        m_portal.Set(strGroup, QStringLiteral("show-banners"), true);
        QVERIFY(Poll([&] { return PopupShown(QStringLiteral("배너 꺼짐 중 알람")); }, 15000));
        QVERIFY(WaitFor([&] { return Bodies().mid(nBefore).contains(QStringLiteral("멈춘 동안 알림 1개")); }, 15000));
    }

    // Banners off when the program starts: read at the start, asynchronously.
    void gnomeBannersOffAtTheStartAreRead()
    {
        m_portal.Set(QStringLiteral("org.gnome.desktop.notifications"), QStringLiteral("show-banners"), false);
        QVERIFY(m_program.Process().Stop());
        QVERIFY2(m_program.Start(), m_program.Output().constData());
        QVERIFY(m_item.Find(m_program.Pid()));
        QString strTip;
        QVERIFY2(WaitForTip([](const QString& tip) { return tip.contains(QStringLiteral("방해 금지")); }, strTip),
                 qPrintable(strTip));
        m_portal.Set(QStringLiteral("org.gnome.desktop.notifications"), QStringLiteral("show-banners"), true);
        QVERIFY2(WaitForTip([](const QString& tip) { return tip == QStringLiteral("Zintar"); }, strTip), qPrintable(strTip));
    }
};

QTEST_GUILESS_MAIN(TrayStateDesktopTest)
#include "TrayStateDesktopTest.moc"
