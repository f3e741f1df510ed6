// A first start of the real program with no settings at all, as from the
// menu after installing the package: no start page is set, and the main
// window shows the program's notice of where the service's address goes
// (looked at in a screenshot) instead of trying an address of its own; the
// same is said on standard error, with the settings files named.

#include "FixtureServer.h"
#include "Wait.h"
#include "X11Tools.h"
#include "ZintarProcess.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace X11Tools;

namespace {

constexpr QRgb kNoticeColour = qRgb(0xf3, 0xf4, 0xf6);
constexpr QRgb kExampleColour = qRgb(0xff, 0xff, 0xff);
// The accent of the load-failure notice's 다시 시도, which this one lacks.
constexpr QRgb kRetryColour = qRgb(0x2b, 0x5f, 0xab);

} // namespace

class FirstStartDesktopTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noStartPageSaysWhereItGoes()
    {
        ZintarProcess::Home home;
        QVERIFY(!QFile::exists(home.ConfigFile()));
        ZintarProcess zintar(home);
        QProcessEnvironment env = zintar.Process().processEnvironment();
        env.remove(QStringLiteral("XDG_CONFIG_DIRS"));
        zintar.Process().setProcessEnvironment(env);
        zintar.Start({});
        // Output() hands over what came since the last call: kept whole here.
        QByteArray output;
        const auto said = [&] { return (output += zintar.Output()).constData(); };
        QVERIFY2(WaitForWindow(zintar.Pid(), QStringLiteral("^Zintar$"), 30000), said());
        X11Tools::Run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("300")});

        QVERIFY2(WaitFor([&] { return QByteArray(said()).contains("no start page is set"); }, 15000), output.constData());
        // The user's file as people write it, under the home folder.
        QString strUserFile = home.ConfigFile();
        const QString strHome = QDir::homePath() + QLatin1Char('/');
        if (strUserFile.startsWith(strHome))
            strUserFile = QStringLiteral("~/") + strUserFile.mid(strHome.size());
        QVERIFY2(output.contains(("StartUrl in " + strUserFile + " or /etc/xdg/Zintar/Zintar.conf").toUtf8()),
                 output.constData());

        // The notice fills the window: its plain background at the corners,
        // the example's white box, and no retry button of a failed load.
        // The window is looked up each time: its native window is made anew
        // when the browser arrives.
        QRect window;
        QImage shot;
        const bool bShown = WaitFor([&] {
            const QList<quint64> windows = VisibleWindows(zintar.Pid(), QStringLiteral("^Zintar$"));
            window = windows.size() == 1 ? Geometry(windows.front()) : QRect();
            if (window.width() < 100)
                return false;
            shot = Screenshot(QStringLiteral("first-start-notice"));
            return !shot.isNull() && NearColour(shot.pixel(window.topLeft() + QPoint(40, 40)), kNoticeColour)
                && NearColour(shot.pixel(window.bottomRight() - QPoint(40, 40)), kNoticeColour)
                && CountColour(shot, window, kExampleColour) > 1000;
        }, 20000);
        QVERIFY2(bShown, qPrintable(QStringLiteral("window %1,%2 %3x%4").arg(window.x()).arg(window.y())
                                        .arg(window.width()).arg(window.height())));
        QCOMPARE(CountColour(shot, window, kRetryColour), 0);

        said();
        QVERIFY2(!output.contains("load failed"), output.constData());
        QVERIFY(zintar.Stop());
    }
};

QTEST_GUILESS_MAIN(FirstStartDesktopTest)
#include "FirstStartDesktopTest.moc"
