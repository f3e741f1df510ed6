// Where the real program's alarm pop-ups land, seen from outside under four
// window managers: the session's openbox or xfwm4 (ZINTAR_WM=xfwm4), and the
// XWayland window managers of weston and of sway (ZINTAR_COMPOSITOR=weston or
// sway; see desktop-session.sh), which place a window that belongs to another
// by that owner (weston at its top-left, sway in the middle, focused) and
// other managed windows as they like. A pop-up belongs to no window, lands at the
// place it is given (by default the work area's bottom-right corner), shows
// above a maximised window raised after it, and leaves the focus where it was.
//
// Under XWayland the X server's idea of a window's place is not where the
// compositor shows it, so the place is read from the compositor's own
// screenshot: each pop-up's page is one flat colour of its own, and the
// rectangle of that colour on the screen is where that pop-up is.

#include "PushedProgram.h"
#include "Wait.h"
#include "X11Tools.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWidget>

using namespace X11Tools;

namespace {

constexpr QRgb kWorkColour = qRgb(40, 60, 160);   // the window the user works in

bool Near(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) < 12 && qAbs(qGreen(a) - qGreen(b)) < 12 && qAbs(qBlue(a) - qBlue(b)) < 12;
}

QString Compositor()
{
    return qEnvironmentVariable("ZINTAR_COMPOSITOR");
}

// Under a Wayland compositor, whose XWayland shows the X windows.
bool UnderXWayland()
{
    return !Compositor().isEmpty();
}

// The screen as the user sees it: the compositor's own picture under weston
// (its screenshooter writes into the folder it runs in) or sway (grim), the
// X root window elsewhere.
QImage ScreenImage(const QString& strName)
{
    if (!UnderXWayland())
        return Screenshot(strName);
    const QString strShots = qEnvironmentVariable("ZINTAR_SCREENSHOT_DIR", QDir::tempPath());
    if (Compositor() == QLatin1String("sway")) {
        const QString strFile = strShots + QStringLiteral("/sway-") + strName + QStringLiteral(".png");
        QFile::remove(strFile);
        Run(QStringLiteral("grim"), {strFile});
        return QImage(strFile);
    }
    QDir dir(strShots + QStringLiteral("/weston-") + strName);
    dir.removeRecursively();
    QDir().mkpath(dir.path());
    QProcess shooter;
    shooter.setWorkingDirectory(dir.path());
    shooter.start(QStringLiteral("weston-screenshooter"), {});
    if (!shooter.waitForFinished(10000)) {
        shooter.kill();
        shooter.waitForFinished(2000);
        return {};
    }
    const QStringList shots = dir.entryList({QStringLiteral("*.png")}, QDir::Files);
    if (shots.size() != 1)
        return {};
    QImage image(dir.filePath(shots.first()));
    image.save(dir.path() + QStringLiteral(".png"));
    return image;
}

// The bounding rectangle of the pixels of one colour: where a window of that
// flat colour shows.
QRect AreaOf(const QImage& screen, QRgb colour)
{
    // A screen of few colours may come as a palette image.
    const QImage image = screen.convertToFormat(QImage::Format_RGB32);
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        const auto* pLine = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (Near(pLine[x], colour))
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

QString Text(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The window with the keyboard focus, as the X server has it.
QString Focus()
{
    return Run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")});
}

} // namespace

class PopupPlacementDesktopTest : public QObject
{
    Q_OBJECT

    PushedProgram m_program;
    // A maximised window of flat colour, active: the desktop the user works
    // on while alarms come.
    QWidget m_work;
    quint64 m_workWindow = 0;
    QString m_focusBefore;
    int m_cases = 0;

    // Pop-ups stay until the program ends: each case's has a colour of its
    // own.
    QString Popup(const QString& strTitle, QRgb colour, const QString& strTags) const
    {
        return QStringLiteral("<PKT><GBN>9000</GBN><CMD>22</CMD><URL>%1flat.html?colour=%2</URL><DLGTIT>%3</DLGTIT>"
                              "<ANIM_TIME>1</ANIM_TIME><CLOSESEC>0</CLOSESEC>%4</PKT>")
            .arg(m_program.Pages().BaseUrl(), QStringLiteral("%1").arg(colour & 0xffffff, 6, 16, QLatin1Char('0')),
                 strTitle, strTags);
    }

    // The work area as the window manager publishes it; the screen where it
    // publishes none (weston's).
    static QRect Work()
    {
        const QRect work = WorkArea();
        return work.isValid() ? work : QGuiApplication::primaryScreen()->geometry();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_program.Start(), m_program.Output().constData());
        // Away from every window, and then left alone. (Headless weston has
        // no pointer, and XWayland 22 ends when one is moved there.)
        if (!UnderXWayland())
            Run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("300")});

        QPalette palette;
        palette.setColor(QPalette::Window, QColor(kWorkColour));
        m_work.setPalette(palette);
        m_work.setAutoFillBackground(true);
        m_work.setWindowTitle(QStringLiteral("work"));
        m_work.showMaximized();
        m_workWindow = m_work.winId();
        // Maximised over the corner where pop-ups land, and shown there.
        const QRect work = Work();
        const QPoint corner(work.right() - 20, work.bottom() - 20);
        QImage screen;
        QVERIFY2(WaitFor([&] {
            screen = ScreenImage(QStringLiteral("work-window"));
            return !screen.isNull() && Near(screen.pixel(corner), kWorkColour);
        }, 15000), "the maximised window does not cover the work area's corner");
        if (!UnderXWayland()) {
            Run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                            QString::number(m_workWindow)});
            ZTRY_COMPARE(ActiveWindow(), m_workWindow);
        }
        m_focusBefore = Focus();
    }

    void cleanupTestCase()
    {
        QVERIFY(m_program.Process().Stop());
        QCOMPARE(m_program.Process().Process().exitCode(), 0);
    }

    void landsOnItsOwn_data()
    {
        QTest::addColumn<QString>("tags");
        QTest::addColumn<QRgb>("colour");
        // From the work area, at the corner the packet leaves to the default.
        QTest::addColumn<QSize>("size");
        // A place the packet gives, or none for the corner.
        QTest::addColumn<QPoint>("given");
        QTest::newRow("default: bottom-right corner") << QString() << qRgb(230, 120, 30) << QSize(220, 180) << QPoint();
        QTest::newRow("larger, rising into the corner") << QStringLiteral("<WW>320</WW><HH>240</HH><ANIM>2</ANIM>")
                                                         << qRgb(40, 180, 60) << QSize(320, 240) << QPoint();
        QTest::newRow("a place of the server's own") << QStringLiteral("<XX>300</XX><YY>200</YY><WW>260</WW><HH>150</HH>")
                                                    << qRgb(200, 40, 160) << QSize(260, 150) << QPoint(300, 200);
    }

    // Owned by no window, shown at its place over the raised maximised
    // window, the focus where it was.
    void landsOnItsOwn()
    {
        QFETCH(QString, tags);
        QFETCH(QRgb, colour);
        QFETCH(QSize, size);
        QFETCH(QPoint, given);
        const QRect work = Work();
        const QRect expected = given.isNull()
            ? QRect(QPoint(work.x() + work.width() - size.width(), work.y() + work.height() - size.height()), size)
            : QRect(given, size);
        const QString strTitle = QStringLiteral("placed-%1").arg(++m_cases);
        const QImage before = ScreenImage(strTitle + QStringLiteral("-before"));
        QVERIFY(!before.isNull());
        m_program.Push(Popup(strTitle, colour, tags));
        const quint64 nPopup = WaitForWindow(m_program.Pid(), QLatin1Char('^') + strTitle + QLatin1Char('$'));
        QVERIFY(nPopup);

        const QString strOwner = Run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(nPopup),
                                                               QStringLiteral("WM_TRANSIENT_FOR")});
        QVERIFY2(strOwner.endsWith(QLatin1String("not found.")), qPrintable(strOwner));
        // The user goes on working: the maximised window comes to the front.
        Run(QStringLiteral("xdotool"), {QStringLiteral("windowraise"), QString::number(m_workWindow)});

        // Every pixel of the page's colour is the pop-up's, all of it there.
        QImage screen;
        QRect shown;
        const bool bThere = WaitFor([&] {
            screen = ScreenImage(strTitle);
            shown = screen.isNull() ? QRect() : AreaOf(screen, colour);
            return shown == expected;
        }, 15000);
        QVERIFY2(bThere, qPrintable(QStringLiteral("shown at %1, expected %2").arg(Text(shown), Text(expected))));
        // Over the windows there (sway tiles the maximised window beside the
        // program's main window), which show around it as before.
        for (const QPoint& outside : {QPoint(expected.left() - 10, expected.center().y()),
                                      QPoint(expected.center().x(), expected.top() - 10)})
            QVERIFY(Near(screen.pixel(outside), before.pixel(outside)));

        QCOMPARE(Focus(), m_focusBefore);
        QVERIFY(Focus() != QString::number(nPopup));
        if (!UnderXWayland()) {
            // Openbox manages it: it keeps it above the others and out of
            // the taskbar, and it has the place the screen shows.
            QCOMPARE(Geometry(nPopup), expected);
            QVERIFY(HasState(nPopup, "_NET_WM_STATE_ABOVE"));
            QVERIFY(HasState(nPopup, "_NET_WM_STATE_SKIP_TASKBAR"));
            QCOMPARE(ActiveWindow(), m_workWindow);
        }
    }
};

QTEST_MAIN(PopupPlacementDesktopTest)
#include "PopupPlacementDesktopTest.moc"
