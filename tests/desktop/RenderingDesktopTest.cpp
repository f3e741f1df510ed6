// The rendering path of the setting "Rendering" on a real desktop: each one
// draws a page that changes every frame, and only the OpenGL paths draw its
// frames with software OpenGL (whose threads are named llvmpipe-N) in the
// program's own process.

#include "Wait.h"
#include "FixtureServer.h"
#include "X11Tools.h"
#include "ZintarProcess.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>

using namespace X11Tools;

namespace {
const QString kMainTitle = QStringLiteral("^Zintar$");
constexpr QRgb kPageColour = qRgb(31, 122, 140);
constexpr double kDrawingMs = 5;

// Time on a CPU, in ms, of the threads of the process itself (not of its
// renderers) that draw OpenGL on the processor.
double SoftwareOpenGLMs(qint64 nPid)
{
    double dMs = 0;
    const QString strTasks = QStringLiteral("/proc/%1/task").arg(nPid);
    for (const QString& strTid : QDir(strTasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(strTasks + QLatin1Char('/') + strTid + QStringLiteral("/comm"));
        QFile schedstat(strTasks + QLatin1Char('/') + strTid + QStringLiteral("/schedstat"));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("llvmpipe")
            && schedstat.open(QIODevice::ReadOnly))
            dMs += schedstat.readAll().split(' ').value(0).toDouble() / 1e6;
    }
    return dMs;
}
} // namespace

class RenderingDesktopTest : public QObject
{
    Q_OBJECT

    FixtureServer m_server;

private Q_SLOTS:
    void eachPathDrawsThePage_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("softwareOpenGL");
        QTest::newRow("opengl") << "opengl" << true;
        QTest::newRow("disable-gpu") << "disable-gpu" << true;
        QTest::newRow("software") << "software" << false;
    }

    void eachPathDrawsThePage()
    {
        QFETCH(QString, setting);
        QFETCH(bool, softwareOpenGL);
        if (QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System).size())
            QSKIP("this machine has a GPU: OpenGL is not drawn by llvmpipe here");
        ZintarProcess::Home home;
        {
            QSettings file(home.ConfigFile(), QSettings::IniFormat);
            file.setValue(QStringLiteral("Settings/Rendering"), setting);
        }
        const qsizetype nLoadsBefore = m_server.RequestsFor(QStringLiteral("/report/loaded")).size();
        ZintarProcess program(home);
        program.Start({QStringLiteral("--start-url"), m_server.BaseUrl() + QStringLiteral("ticking.html")});
        const quint64 nWindow = WaitForWindow(program.Pid(), kMainTitle, 30000);
        QVERIFY2(nWindow, program.Output().constData());
        QVERIFY(WaitFor([&] { return m_server.RequestsFor(QStringLiteral("/report/loaded")).size() > nLoadsBefore; }, 20000));

        const QRect window = Geometry(nWindow);
        QImage shot;
        QVERIFY2(WaitFor([&] {
            shot = Screenshot(QStringLiteral("rendering-") + setting);
            return !shot.isNull() && NearColour(shot.pixel(window.center()), kPageColour);
        }, 10000), "the page is not on the screen");
        // 120 frames later: drawn on the screen with OpenGL costs tens of
        // milliseconds of llvmpipe; without, nothing but its start.
        const double dBefore = SoftwareOpenGLMs(program.Pid());
        const qsizetype nFramesBefore = m_server.RequestsFor(QStringLiteral("/report/frames")).size();
        QVERIFY(WaitFor([&] { return m_server.RequestsFor(QStringLiteral("/report/frames")).size() >= nFramesBefore + 2; },
                        20000));
        const double dDrawingMs = SoftwareOpenGLMs(program.Pid()) - dBefore;
        qInfo("%s: llvmpipe %.1f ms over 120 frames", qPrintable(setting), dDrawingMs);
        QCOMPARE(dDrawingMs > kDrawingMs, softwareOpenGL);
        QVERIFY(program.Stop());
    }
};

QTEST_MAIN(RenderingDesktopTest)
#include "RenderingDesktopTest.moc"
